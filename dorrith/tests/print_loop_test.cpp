/*
 * Runs the print loop on real files in a scratch directory and checks what it wrote, showed and
 * returned. A loop test writes small documents, builds a request and calls RunPrintLoop with a
 * RecordingEnvironment, which keeps notices, messages and progress values in lists. The output
 * file is then read back, cut into jobs and reduced to the names in their bodies, so order and
 * repetition can be compared as plain lists. Port tests write a ports.ini and pass its directory
 * to an environment of their own. The last test checks OutputName alone, without files.
 */
#include "dorrith/print_loop.h"

#include "platform/io_error.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

namespace dorrith::test {
namespace {

using Lines = std::vector<std::string>;

// A job's input lines: what lies between the job's head and its "end".
Lines Body(const std::string& job) {
    Lines lines = JobLines(job);
    // Six head lines and two closing lines ("end" and "%%EOF") surround the body. Eight lines
    // therefore give an empty body; fewer would make the iterators below cross.
    if (lines.size() < 8) return {"<short job>"};
    return Lines(lines.begin() + 6, lines.end() - 2);
}

// GoogleTest builds a new fixture for each test, so the directory and the recorded lists start out
// empty.
class PrintLoopTest : public ::testing::Test {
protected:
    // A small document whose one body line names it.
    void Doc(const std::string& name) { WriteFile(dir_ / name, "%!PS\n(" + name + ")\n"); }

    PrintRequest ToFile(const std::string& files) const { return RequestToFile(dir_, files); }

    // The name each job of the output names, in order.
    Lines JobNames(const std::string& output) {
        Lines names;
        for (const std::string& job : SplitJobs(ReadFile(output))) {
            const Lines body = Body(job);
            // Doc writes two lines, "%!PS" and "(name)", so a good body has size 2 and the name at
            // index 1. Other jobs yield their first 60 characters, which makes a failed comparison
            // readable.
            names.push_back(body.size() == 2 ? body[1] : "<" + job.substr(0, 60) + ">");
        }
        return names;
    }

    TempDir dir_;
    RecordingEnvironment env_;
};

TEST_F(PrintLoopTest, PiecesOfTheListInOrder) {
    Doc("b.ps");
    Doc("a.ps");
    // The files are listed against alphabetical order, so sorting across pieces would show. The
    // closing semicolon must not count as a missing pattern.
    const PrintOutcome o = RunPrintLoop(ToFile("b.ps;a.ps;"), env_);
    EXPECT_EQ(JobNames(dir_ / "out.prn"), (Lines{"(b.ps)", "(a.ps)"}));
    EXPECT_EQ(o.jobs, 2);
    EXPECT_FALSE(o.failed);
    EXPECT_TRUE(env_.messages.empty());
    EXPECT_DOUBLE_EQ(o.scale, 20.0 / 28.6);
}

TEST_F(PrintLoopTest, CopiesRepeatEachFileBeforeTheNext) {
    Doc("one.ps");
    Doc("two.ps");
    PrintRequest r = ToFile("*.ps");
    r.copies = 3;
    // Two files times three copies make six jobs.
    EXPECT_EQ(RunPrintLoop(r, env_).jobs, 6);
    EXPECT_EQ(JobNames(dir_ / "out.prn"),
              (Lines{"(one.ps)", "(one.ps)", "(one.ps)", "(two.ps)", "(two.ps)", "(two.ps)"}));
    // No copies print nothing, and a run that prints nothing leaves the file as it was.
    const std::string before = ReadFile(dir_ / "out.prn");
    r.copies = 0;
    EXPECT_EQ(RunPrintLoop(r, env_).jobs, 0);
    EXPECT_EQ(ReadFile(dir_ / "out.prn"), before);
}

TEST_F(PrintLoopTest, NoticePerFileAndClosedAfterEachPattern) {
    Doc("a.ps");
    RunPrintLoop(ToFile("a.ps"), env_);
    // ASSERT stops the test here, because the next line indexes the list.
    ASSERT_EQ(env_.notices.size(), 1u);
    const Notice& n = env_.notices[0];
    EXPECT_EQ(n.text, dir_ / "a.ps");
    EXPECT_EQ(n.desc, "Datei:");
    EXPECT_EQ(n.suffix, "");
    EXPECT_EQ(n.caption, "Postscriptdruck");
    // The / operator binds tighter than +, so the path is joined before the texts are added around
    // it.
    EXPECT_EQ(n.prompt, "wird auf " + dir_ / "out.prn" + " gedruckt!");
    EXPECT_EQ(n.progress, 0);
    // RequestToFile puts the window at (100, 200); the notice is expected 50 further along both
    // axes, at (150, 250).
    EXPECT_EQ(n.x, 150);
    EXPECT_EQ(n.y, 250);
    EXPECT_FALSE(env_.noticeOpen);
    EXPECT_EQ(env_.progress.back(), 100);
}

TEST_F(PrintLoopTest, MissingPatternIsReportedAndTheListGoesOn) {
    Doc("here.ps");
    // Three pieces: the first matches no file, the second fails on its leading blank, and the
    // third prints. Messages show the pattern in capitals.
    const PrintOutcome o = RunPrintLoop(ToFile("gone*.ps; here.ps;here.ps"), env_);
    ASSERT_EQ(env_.messages.size(), 2u);
    EXPECT_EQ(env_.messages[0].text, "GONE*.PS nicht gefunden!");
    EXPECT_EQ(env_.messages[0].x, 150);
    EXPECT_EQ(env_.messages[0].y, 250);
    // The piece is searched as typed, leading blank and all.
    EXPECT_EQ(env_.messages[1].text, " HERE.PS nicht gefunden!");
    EXPECT_EQ(JobNames(dir_ / "out.prn"), Lines{"(here.ps)"});
    EXPECT_EQ(o.missingPatterns, 2);
}

TEST_F(PrintLoopTest, EmptyListOpensNothing) {
    const PrintOutcome o = RunPrintLoop(ToFile(""), env_);
    EXPECT_FALSE(o.outputOpened);
    EXPECT_FALSE(fs::exists(dir_ / "out.prn"));
    EXPECT_TRUE(env_.notices.empty());
}

TEST_F(PrintLoopTest, OutputIsNeverReadAsInput) {
    Doc("a.ps");
    Doc("z.ps");
    WriteFile(dir_ / "out.ps", "old contents\n");
    // Both links match *.ps and lead to the output under other names, so comparing names would not
    // be enough to recognise it. With out.ps itself that makes three skipped files.
    fs::create_symlink(dir_ / "out.ps", dir_.path() / "link.ps");
    fs::create_hard_link(dir_ / "out.ps", dir_.path() / "hard.ps");
    PrintRequest r = ToFile("*.ps");
    r.printFile = "out.ps";
    const PrintOutcome o = RunPrintLoop(r, env_);
    EXPECT_EQ(JobNames(dir_ / "out.ps"), (Lines{"(a.ps)", "(z.ps)"}));
    EXPECT_EQ(o.skipped, 3);
    // A notice was still shown for each skipped file.
    EXPECT_EQ(env_.notices.size(), 5u);
    // The inputs themselves are untouched.
    EXPECT_EQ(ReadFile(dir_ / "a.ps"), "%!PS\n(a.ps)\n");
    EXPECT_EQ(ReadFile(dir_ / "z.ps"), "%!PS\n(z.ps)\n");
}

TEST_F(PrintLoopTest, PaperOfOneCentimetreOrLessIsRefusedBeforeAnythingIsWritten) {
    Doc("a.ps");
    WriteFile(dir_ / "out.prn", "kept\n");
    // The cases cover the exact limit of 1.0, one short side with the other normal, zero and a
    // negative width.
    for (const auto& [width, height] : std::vector<std::pair<double, double>>{
             {1.0, 29.6}, {21.0, 0.5}, {0.0, 0.0}, {-3.0, 29.6}}) {
        // A fresh environment per case keeps the message count at one.
        RecordingEnvironment env;
        PrintRequest r = ToFile("a.ps");
        r.paperWidth = width;
        r.paperHeight = height;
        const PrintOutcome o = RunPrintLoop(r, env);
        EXPECT_TRUE(o.failed);
        EXPECT_EQ(o.jobs, 0);
        ASSERT_EQ(env.messages.size(), 1u);
        EXPECT_NE(env.messages[0].text.find("zu klein"), std::string::npos);
        EXPECT_EQ(env.messages[0].x, 150);
        EXPECT_TRUE(env.notices.empty());
        // The old contents survive only if the size is checked before the output is opened for
        // writing.
        EXPECT_EQ(ReadFile(dir_ / "out.prn"), "kept\n") << width << " x " << height;
    }
}

TEST_F(PrintLoopTest, ASlowPrinterProgramIsWaitedForUnderANoticeOfItsOwn) {
    // 128 KiB into a program that takes 1 KiB every 2 ms: what the pipe holds at the end is
    // still being read when the last file's notice closes.
    std::string doc = "%!PS\n";
    while (doc.size() < 128 * 1024) doc += "(a line of a document on a slow printer) show\n";
    WriteFile(dir_ / "slow.ps", doc);
    // The leading | makes the port a program instead of a device path. At 1 KiB per 2 ms, 128 KiB
    // takes at least 256 ms to read.
    WriteFile(dir_ / "ports.ini",
              "[Ports]\nLPT1=|" + std::string(SLOW_READER_PROGRAM) + " 1024 2\n");
    RecordingEnvironment env(dir_.path().string());
    PrintRequest r = ToFile("slow.ps");
    r.printer = 1;
    const PrintOutcome o = RunPrintLoop(r, env);
    EXPECT_EQ(o.jobs, 1);
    EXPECT_FALSE(o.failed) << o.failureDetail;
    ASSERT_EQ(env.notices.size(), 2u);
    EXPECT_EQ(env.notices[0].text, dir_ / "slow.ps");
    const Notice& wait = env.notices[1];
    EXPECT_EQ(wait.caption, "Postcriptdruck");
    EXPECT_EQ(wait.desc, "Drucker:");
    // The notice names the port and the program without its arguments.
    EXPECT_EQ(wait.text, "LPT1 (" + std::string(SLOW_READER_PROGRAM) + ")");
    EXPECT_EQ(wait.prompt, "Warten, bis das Druckerprogramm fertig ist");
    EXPECT_EQ(wait.progress, -1);  // no bar: how long a printer takes is not known
    EXPECT_EQ(std::pair(wait.x, wait.y), std::pair(150, 250));
    EXPECT_FALSE(env.noticeOpen);

    // Into a file nothing is waited for.
    RecordingEnvironment file;
    RunPrintLoop(ToFile("slow.ps"), file);
    EXPECT_EQ(file.notices.size(), 1u);
}

// The user ends the run: before a file, between copies or inside a job (at a progress step).
// The run leaves there quietly, with the notice closed and the output closed.
TEST_F(PrintLoopTest, ARunTheUserEndsLeavesBetweenLines) {
    std::string doc = "%!PS\n";
    while (doc.size() < 64 * 1024) doc += "(a line of a long document) show\n";
    WriteFile(dir_ / "a.ps", doc);
    WriteFile(dir_ / "b.ps", doc);
    RecordingEnvironment once;
    RunPrintLoop(ToFile("a.ps"), once);
    // Counts the progress calls of one whole copy. Asking for the end at exactly that count lands
    // on the last step of the first copy, so one job is complete. The check for more than 3 keeps
    // the case that ends after 3 steps inside the job.
    const int stepsOfAJob = static_cast<int>(once.progress.size());
    ASSERT_GT(stepsOfAJob, 3);
    struct Case {
        const char* what;
        bool endAtOnce;
        int endAfterProgress;
        int jobs;  // completed
    };
    for (const Case& c :
         {Case{"before the first file", true, 0, 0}, Case{"inside the first job", false, 3, 0},
          Case{"after the first copy", false, stepsOfAJob, 1}}) {
        SCOPED_TRACE(c.what);
        RecordingEnvironment env;
        env.endWanted = c.endAtOnce;
        env.endAfterProgress = c.endAfterProgress;
        PrintRequest r = ToFile("a.ps;b.ps");
        r.copies = 2;
        const PrintOutcome o = RunPrintLoop(r, env);
        EXPECT_TRUE(o.ended);
        EXPECT_FALSE(o.failed);
        // A run ended by the user must not pass for one that found no files, even when no job was
        // completed.
        EXPECT_FALSE(o.FoundNothing());
        EXPECT_EQ(o.jobs, c.jobs);
        EXPECT_TRUE(env.messages.empty());
        EXPECT_FALSE(env.noticeOpen);
        EXPECT_LE(env.notices.size(), 1u);  // b.ps is never begun
        if (c.endAtOnce) {
            EXPECT_TRUE(env.notices.empty());
        }
    }
}

TEST_F(PrintLoopTest, PortOutputSkipsTheFileThePortWritesInto) {
    Doc("a.ps");
    // The target must exist beforehand, since a run does not create a port's path;
    // MissingPortRaisesBeforeAnythingIsShownAndIsNotCreated checks that.
    WriteFile(dir_ / "lpt.ps", "");
    WriteFile(dir_ / "ports.ini", "[Ports]\nLPT1=" + dir_ / "lpt.ps" + "\n");
    RecordingEnvironment env(dir_.path().string());
    PrintRequest r = ToFile("*.ps");
    r.printer = 1;
    const PrintOutcome o = RunPrintLoop(r, env);
    EXPECT_EQ(o.skipped, 1);
    EXPECT_EQ(JobNames(dir_ / "lpt.ps"), Lines{"(a.ps)"});
    EXPECT_EQ(env.notices[0].prompt, "wird auf LPT1 gedruckt!");
    // Named alone, the port's file is not printed into itself, nor emptied.
    const std::string before = ReadFile(dir_ / "lpt.ps");
    r.fileList = "lpt.ps";
    // A pattern whose only match is the output itself counts as missing.
    EXPECT_EQ(RunPrintLoop(r, env).missingPatterns, 1);
    EXPECT_EQ(ReadFile(dir_ / "lpt.ps"), before);
}

TEST_F(PrintLoopTest, MoreThanAThousandFilesAreAllPrinted) {
    // Starting at 10000 keeps the numbers five digits long, from f10000.ps to f11199.ps.
    for (int i = 0; i < 1200; ++i) WriteFile(dir_ / ("f" + std::to_string(10000 + i) + ".ps"), "");
    const PrintOutcome o = RunPrintLoop(ToFile("f*.ps"), env_);
    EXPECT_EQ(o.jobs, 1200);
    EXPECT_EQ(SplitJobs(ReadFile(dir_ / "out.prn")).size(), 1200u);
}

TEST_F(PrintLoopTest, EmptyInputIsAValidJob) {
    WriteFile(dir_ / "empty.ps", "");
    const PrintOutcome o = RunPrintLoop(ToFile("empty.ps"), env_);
    EXPECT_EQ(o.jobs, 1);
    EXPECT_EQ(o.missingFiles, 0);
    EXPECT_TRUE(env_.messages.empty());
    // With no input to measure, the only progress value is the final 100.
    EXPECT_EQ(env_.progress, std::vector<int>{100});
}

TEST_F(PrintLoopTest, PieceWithADirectoryFindsItsFilesThere) {
    // A piece that names a directory stands alone; the files found are joined with it.
    fs::create_directory(dir_.path() / "sub");
    Doc("sub/in.ps");
    const PrintOutcome o = RunPrintLoop(ToFile(dir_ / "sub/*.ps"), env_);
    EXPECT_EQ(o.jobs, 1);
    EXPECT_EQ(o.missingFiles, 0);
    EXPECT_EQ(env_.notices.at(0).text, dir_ / "sub/in.ps");
}

TEST_F(PrintLoopTest, WriteErrorEndsTheRunAndClosesEverything) {
    Doc("a.ps");
    Doc("b.ps");
    // On Linux /dev/full opens normally but fails writes with "no space left", so the error arises
    // while writing, not at opening.
    WriteFile(dir_ / "ports.ini", "[Ports]\nLPT2=/dev/full\n");
    RecordingEnvironment env(dir_.path().string());
    PrintRequest r = ToFile("*.ps");
    r.printer = 2;
    // Two files with two copies could give four jobs; a single message and notice show that the
    // first error stops them all.
    r.copies = 2;
    const PrintOutcome o = RunPrintLoop(r, env);
    EXPECT_TRUE(o.failed);
    EXPECT_EQ(o.jobs, 0);
    ASSERT_EQ(env.messages.size(), 1u);
    EXPECT_EQ(env.messages[0].text, "Fehler beim Schreiben nach LPT2");
    // A write error carries -1 in place of a position, unlike the messages placed by the window.
    EXPECT_EQ(env.messages[0].x, -1);
    EXPECT_EQ(env.notices.size(), 1u);  // b.ps was never started
    EXPECT_FALSE(env.noticeOpen);
}

TEST_F(PrintLoopTest, PrinterProgramsTakeTheJobsAndTheirFailureIsReported) {
    Doc("a.ps");
    // The quotes keep of= and the path together as one argument even if the path has blanks. The
    // program false exits with status 1 and reads nothing.
    WriteFile(dir_ / "ports.ini",
              "[Ports]\nLPT3=|dd \"of=" + dir_ / "piped.prn" + "\" status=none\nLPT4=|false\n");
    RecordingEnvironment env(dir_.path().string());
    PrintRequest r = ToFile("a.ps");
    r.printer = 3;
    EXPECT_FALSE(RunPrintLoop(r, env).failed);
    // The file is read right after the run, so RunPrintLoop must not return before dd has
    // finished.
    EXPECT_EQ(JobNames(dir_ / "piped.prn"), Lines{"(a.ps)"});

    r.printer = 4;
    // So small a job can fit into the pipe before false exits, so the failure may show only in the
    // exit status.
    const PrintOutcome o = RunPrintLoop(r, env);
    EXPECT_TRUE(o.failed);
    ASSERT_FALSE(env.messages.empty());
    EXPECT_EQ(env.messages.back().text, "Fehler beim Schreiben nach LPT4");
}

TEST_F(PrintLoopTest, MissingPortRaisesBeforeAnythingIsShownAndIsNotCreated) {
    Doc("a.ps");
    WriteFile(dir_ / "ports.ini", "[Ports]\nLPT1=" + dir_ / "no-such-device" + "\n");
    RecordingEnvironment env(dir_.path().string());
    PrintRequest r = ToFile("a.ps");
    r.printer = 1;
    EXPECT_THROW(RunPrintLoop(r, env), platform::InOutError);
    EXPECT_TRUE(env.notices.empty());
    EXPECT_FALSE(fs::exists(dir_ / "no-such-device"));
    // The same request and environment must still work after the exception, now printing to the
    // file.
    r.printer = 0;
    EXPECT_EQ(RunPrintLoop(r, env).jobs, 1);
}

TEST(OutputName, PortsAndFiles) {
    PrintRequest r;
    r.directory = "/data/ps";
    r.printFile = "out.ps";
    for (int p = 1; p <= 4; ++p) {
        r.printer = p;
        EXPECT_EQ(OutputName(r), "LPT" + std::to_string(p));
    }
    r.printer = 0;
    EXPECT_EQ(OutputName(r), "/data/ps/out.ps");
    // A directory that already ends in a slash must not get a second one.
    r.directory = "/data/ps/";
    EXPECT_EQ(OutputName(r), "/data/ps/out.ps");
    // An absolute print file replaces the directory instead of being joined to it.
    r.printFile = "/tmp/x.ps";
    EXPECT_EQ(OutputName(r), "/tmp/x.ps");
}

}  // namespace
}  // namespace dorrith::test
