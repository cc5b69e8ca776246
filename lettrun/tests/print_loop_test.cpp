/*
 * Runs RunPrintLoop on files written to a scratch directory and checks the calls it makes on its
 * environment, then checks how ParseCommandLine sorts argument lists into modes.
 * RecordingEnvironment puts notices, errors and the begin, end, abort and close of documents into
 * one list, so a test can compare their order. It gives every document a canvas of its own, so
 * pages and drawn lines are counted per document. Its progress count is also the trigger for a
 * user's end: EndWanted turns true once the count reaches a set limit.
 */
#include "lettrun/print_loop.h"

#include "lettrun/batch_call.h"
#include "lettrun/tests/fixed_canvas.h"
#include "platform/dir_search.h"
#include "platform/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <memory>

namespace lettrun {
namespace {

using platform::testing::ScratchDir;

// Records what the loop shows and prints each document on a canvas of its own.
class RecordingEnvironment : public PrintEnvironment {
public:
    std::vector<std::string> events;
    // Held by pointer, so the reference BeginDocument hands out stays valid when a later document
    // makes the vector grow.
    std::vector<std::unique_ptr<testing::FixedCanvas>> documents;
    int progressSteps = 0;
    int endAfterProgress = 0;  // > 0: the user ends the run after this many lines

    std::vector<std::string> FindFiles(const std::string& pattern) override {
        return platform::FindFiles(pattern);
    }
    void ShowError(const std::string& message, int x, int y) override {
        events.push_back("error " + message + " at " + std::to_string(x) + "," + std::to_string(y));
    }
    void ShowNotice(const Notice& n) override {
        events.push_back("notice " + n.caption + ": " + n.desc + " " + n.text + " " + n.suffix +
                         " / " + n.prompt);
    }
    void CloseNotice() override { events.push_back("close"); }
    // Stays true once reached, because progressSteps only grows; with the limit at 0 the run is
    // never ended.
    bool EndWanted() override { return endAfterProgress > 0 && progressSteps >= endAfterProgress; }
    // The value passed is ignored; only the number of calls matters to these tests.
    void SetProgress(int) override { ++progressSteps; }
    PageCanvas& BeginDocument(const std::string& path) override {
        events.push_back("begin " + path);
        documents.push_back(std::make_unique<testing::FixedCanvas>());
        return *documents.back();
    }
    void EndDocument() override { events.push_back("end"); }
    void AbortDocument() noexcept override { events.push_back("abort"); }
};

TEST(PrintLoop, EveryFileIsADocumentWithPagesFromOne) {
    ScratchDir dir;
    std::string text;
    for (int i = 0; i < 100; ++i) text += "Zeile\n";
    dir.Write("a.txt", text);
    dir.Write("b.txt", text);
    PrintRequest r;
    r.directory = dir.path().string() + "/";
    // Two blanks between names must not yield an empty name: exactly one missing pattern is
    // expected, the file that does not exist.
    r.fileList = "a.txt  fehlt.txt b.txt";
    r.layout.layout = 2;
    r.printerName = "PDF";
    // The error is expected 50 to the right of and 50 below this position, at 150,250.
    r.window = WindowPos{100, 200};
    RecordingEnvironment env;
    const PrintOutcome outcome = RunPrintLoop(r, env);
    EXPECT_EQ(outcome.documents, 2);
    EXPECT_EQ(outcome.missingPatterns, 1);
    const std::string a = r.directory + "a.txt", b = r.directory + "b.txt";
    // The whole list is compared, so order counts: the notice opens before its document begins and
    // closes after it ends. The missing name gets an error but no notice, and the run goes on to
    // b.txt.
    EXPECT_EQ(env.events,
              (std::vector<std::string>{
                  "notice Textdruck: Datei: " + a + " wird gedruckt! / auf PDF", "begin " + a,
                  "end", "close", "error FEHLT.TXT nicht gefunden! at 150,250",
                  "notice Textdruck: Datei: " + b + " wird gedruckt! / auf PDF", "begin " + b,
                  "end", "close"}));
    for (const auto& doc : env.documents) {
        ASSERT_EQ(doc->page, 2);
        // Layout 2 draws the page number before the body, so the first text shows that the second
        // document counts from 1 again.
        EXPECT_EQ(doc->texts.front().text, "-1-");
    }
}

// The user ends the run: it leaves between two lines, the document it was printing is
// dropped (not ended), the notice closes, nothing is reported and no further file is begun.
TEST(PrintLoop, ARunTheUserEndsDropsItsDocumentBetweenLines) {
    ScratchDir dir;
    std::string text;
    for (int i = 0; i < 100; ++i) text += "Zeile\n";
    dir.Write("a.txt", text);
    dir.Write("b.txt", text);
    PrintRequest r;
    r.directory = dir.path().string() + "/";
    r.fileList = "a.txt b.txt";
    RecordingEnvironment env;
    // Ten steps go with ten drawn lines, well inside the 100 lines of a.txt, so the end falls in
    // the middle of a document.
    env.endAfterProgress = 10;
    const PrintOutcome outcome = RunPrintLoop(r, env);
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.documents, 0);
    EXPECT_EQ(env.progressSteps, 10);
    // Four events in all: notice, begin, abort, close. An "end", an error or a begin of b.txt
    // would change the count.
    ASSERT_EQ(env.events.size(), 4u);
    EXPECT_EQ(env.events[1], "begin " + r.directory + "a.txt");
    EXPECT_EQ(env.events[2], "abort");
    EXPECT_EQ(env.events[3], "close");
    ASSERT_EQ(env.documents.size(), 1u);
    EXPECT_EQ(env.documents[0]->texts.size(), 10u);  // the lines drawn before the end

    // Asked before the next file, the end comes after a whole document.
    RecordingEnvironment between;
    // The limit equals the number of lines in a.txt, so it is reached too late to drop that
    // document: it is ended and counted, and b.txt is not begun.
    between.endAfterProgress = 100;
    const PrintOutcome o = RunPrintLoop(r, between);
    EXPECT_TRUE(o.ended);
    EXPECT_EQ(o.documents, 1);
    EXPECT_EQ(between.events.back(), "close");
    EXPECT_EQ(between.documents.size(), 1u);
}

TEST(PrintLoop, ADocumentThatFailsIsDroppedAndTheRunEnds) {
    ScratchDir dir;
    dir.Write("a.txt", "x\n");
    dir.Write("b.txt", "y\n");
    PrintRequest r;
    r.directory = dir.path().string() + "/";
    r.patterns = {"*.txt"};
    struct Failing : RecordingEnvironment {
        // Throws in place of recording "end", as when the finished document cannot be written.
        void EndDocument() override { throw std::runtime_error("voll"); }
    } env;
    EXPECT_THROW(RunPrintLoop(r, env), std::runtime_error);
    // The pattern matches both files, yet one canvas shows that the exception left the loop before
    // the second was begun.
    EXPECT_EQ(env.documents.size(), 1u);
    EXPECT_EQ(env.events.back(), "close");  // the notice does not stay up
}

TEST(BatchCall, OptionsAndWrongCalls) {
    struct Case {
        std::vector<std::string> args;
        BatchCall::Mode mode;
    };
    // Options and several names need --print in front, and --print needs at least one name. A
    // value that is missing, empty, not a number or out of range makes the whole call Wrong;
    // nothing falls back to a default.
    const Case cases[] = {
        {{}, BatchCall::Mode::Window},
        {{"--help"}, BatchCall::Mode::Help},
        {{"--version"}, BatchCall::Mode::Version},
        {{"--print", "a b.txt"}, BatchCall::Mode::Print},
        {{"--print"}, BatchCall::Mode::Wrong},
        {{"a.txt"}, BatchCall::Mode::Window},  // as a file manager opens it
        {{"a.txt", "b.txt"}, BatchCall::Mode::Wrong},
        {{"--layout", "1", "a.txt"}, BatchCall::Mode::Wrong},
        {{"--print", "--layout", "3", "a"}, BatchCall::Mode::Wrong},
        {{"--print", "--charset=x", "a"}, BatchCall::Mode::Wrong},
        {{"--print", "--orientation", "2", "a"}, BatchCall::Mode::Wrong},
        {{"--print", "--size", "0", "a"}, BatchCall::Mode::Wrong},
        {{"--print", "--pdf-dir=", "a"}, BatchCall::Mode::Wrong},
        {{"--print", "--tab"}, BatchCall::Mode::Wrong},
        {{"--print", "--unknown", "a"}, BatchCall::Mode::Wrong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        EXPECT_EQ(ParseCommandLine(c.args).mode, c.mode);
    }
    // A lone name is handed over in `open`; without arguments `open` stays empty, which tells a
    // bare start from one with a file.
    EXPECT_EQ(ParseCommandLine({"a.txt"}).open, "a.txt");
    EXPECT_FALSE(ParseCommandLine({}).open);
    // Mixes the "--name=value" and "--name value" forms. A tab of 0 is accepted here, unlike a
    // size of 0, and the names come back in order, with blanks kept and "*.txt" not expanded.
    const BatchCall call = ParseCommandLine(
        {"--print",   "--layout=1",      "--charset",     "2",    "--tab", "0",  "--size",    "12",
         "--font",    "Liberation Sans", "--orientation", "0",    "--dir", "/t", "--pdf-dir", "/o",
         "--printer", "laser",           "x y.txt",       "*.txt"});
    EXPECT_EQ(call.layout, 1);
    EXPECT_EQ(call.charset, 2);
    EXPECT_EQ(call.tab, 0);
    EXPECT_EQ(call.size, 12);
    EXPECT_EQ(call.font, "Liberation Sans");
    EXPECT_EQ(call.orientation, 0);
    EXPECT_EQ(call.dir, "/t");
    EXPECT_EQ(call.pdfDir, "/o");
    EXPECT_EQ(call.printer, "laser");
    EXPECT_EQ(call.patterns, (std::vector<std::string>{"x y.txt", "*.txt"}));
}

}  // namespace
}  // namespace lettrun
