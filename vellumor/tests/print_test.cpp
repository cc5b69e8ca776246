// Printing from the viewer without a window: `vellumor --print`, run as the program itself,
// into the queues of a cupsd of the test's own and into ports of a ports.ini of its own. The
// captured jobs are compared byte for byte with the document or its cut-out pages, and
// rendered by gs against the document's own pages.
#include "platform/testing/private_cups.h"
#include "platform/testing/scratch_dir.h"
#include "test_support.h"

#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vellumor {
namespace {

namespace fs = std::filesystem;
using platform::testing::PrivateCups;
using platform::testing::ScratchDir;
using test::Fixture;
using test::Selection;

struct Outcome {
    int status = -1;
    std::string err;
};

// A document that draws two pages without saying where they are: it prints only whole.
constexpr const char* kUnmarked =
    "%!PS\n/F { /Helvetica findfont 40 scalefont setfont } def\n"
    "F 100 500 moveto (one) show showpage\nF 100 500 moveto (two) show showpage\n";

class PrintBatch : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        cups = new PrivateCups;
        if (!cups->Ok()) return;
        for (const char* queue : {"viewer", "-x", "refusing"})
            ASSERT_TRUE(cups->AddQueue(queue, std::string(queue) + ".ps"));
        ASSERT_EQ(cups->Tool({"cupsreject", "refusing"}), 0);
    }
    static void TearDownTestSuite() {
        delete cups;
        cups = nullptr;
    }
    void SetUp() override {
        if (!cups->Ok()) {
            std::fprintf(stderr, "\n*** CUPS TEST SKIPPED: %s ***\n\n", cups->Why().c_str());
            GTEST_SKIP() << "no private cupsd: " << cups->Why();
        }
        fs::create_directories(home.File(".config/print-suite"));
    }

    Outcome Print(const QStringList& args) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("CUPS_SERVER", QString::fromStdString(cups->Socket()));
        environment.insert("HOME", QString::fromStdString(home.path().string()));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(home.File(".config")));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VELLUMOR_EXE), args);
        Outcome run;
        if (!process.waitForFinished(120000)) return run;
        run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.err = process.readAllStandardError().toStdString();
        return run;
    }

    // What `queue` got from `vellumor --print queue args...`; the job before is removed first.
    std::string Queued(const std::string& queue, const QStringList& args) {
        const std::string out = cups->Out(queue + ".ps");
        fs::remove(out);
        const Outcome run = Print(QStringList{"--print", QString::fromStdString(queue)} + args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        if (run.status != 0 || !PrivateCups::WaitFor(out)) return {};
        return ScratchDir::ReadFile(out);
    }

    static PrivateCups* cups;
    ScratchDir home;
};

PrivateCups* PrintBatch::cups = nullptr;

// All pages are the document byte for byte; a list is the header, prolog, setup, the pages
// in the order listed, and trailer, which gs renders as those pages of the document.
TEST_F(PrintBatch, TheJobIsTheDocumentOrItsChosenPages) {
    struct Case {
        const char* fixture;
        const char* pages;  // nullptr: all
        std::vector<int> chosen;
    };
    for (const Case& c : std::vector<Case>{{"five-pages.ps", nullptr, {}},
                                           {"five-pages.ps", "4,2-3", {3, 1, 2}},
                                           {"enscript-three.ps", "3", {2}},
                                           {"pdf2ps-five.ps", "5,1", {4, 0}}}) {
        SCOPED_TRACE(std::string(c.fixture) + " " + (c.pages ? c.pages : "all"));
        const std::string document = Fixture(c.fixture);
        QStringList args;
        if (c.pages) args << "--pages" << c.pages;
        const std::string job = Queued("viewer", args << QString::fromStdString(document));
        if (!c.pages) {
            EXPECT_TRUE(job == ScratchDir::ReadFile(document));
            continue;
        }
        ASSERT_TRUE(job == Selection(document, c.chosen));
        const std::string printed = home.Write("printed.ps", job);
        const std::vector<QImage> pages = test::GhostscriptPages(printed, 50);
        const std::vector<QImage> whole = test::GhostscriptPages(document, 50);
        ASSERT_EQ(pages.size(), c.chosen.size());
        for (std::size_t i = 0; i < pages.size(); ++i)
            EXPECT_EQ(test::DifferingShare(pages[i], whole[c.chosen[i]]), 0.0) << "page " << i;
    }
}

// A compressed document prints its unpacked bytes; a queue whose name looks like an option
// is a queue like any other.
TEST_F(PrintBatch, CompressedDocumentAndAQueueNamedLikeAnOption) {
    const std::string document = Fixture("three-pages.ps");
    QProcess gzip;
    gzip.setStandardOutputFile(QString::fromStdString(home.File("three.ps.gz")));
    gzip.start("gzip", {"-c", QString::fromStdString(document)});
    ASSERT_TRUE(gzip.waitForFinished());
    EXPECT_TRUE(Queued("viewer", {QString::fromStdString(home.File("three.ps.gz"))}) ==
                ScratchDir::ReadFile(document));
    EXPECT_TRUE(Queued("-x", {QString::fromStdString(document)}) == ScratchDir::ReadFile(document));
}

// Whatever cannot be printed ends with exit 1 and a message that says why; a wrong call
// with 2. Nothing reaches a queue then.
TEST_F(PrintBatch, RefusalsSayWhy) {
    const QString three = QString::fromStdString(Fixture("three-pages.ps"));
    const QString unmarked = QString::fromStdString(home.Write("unmarked.ps", kUnmarked));
    struct Case {
        QStringList args;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--print", "nowhere", three}, 1, "There is no printer queue \"nowhere\".\n"},
        {{"--print", "a b", three}, 1, "\"a b\" is no queue name"},
        {{"--print", "refusing", three},
         1,
         "The printer queue \"refusing\" did not take the job: Destination \"refusing\" is not "
         "accepting jobs.\n"},
        {{"--print", "viewer", "--pages", "2,4", three},
         1,
         "There is no page 4 in three-pages.ps (3 pages).\n"},
        {{"--print", "viewer", "--pages", "1", unmarked},
         1,
         "unmarked.ps can only be printed whole, not page by page: "},
        {{"--print", "viewer", QString::fromStdString(home.File("missing.ps"))},
         1,
         home.File("missing.ps") + " not found.\n"},
        {{"--print", "viewer", "--pages", "2-1", three}, 2, "--pages needs page numbers"},
        {{"--print", "viewer"}, 2, "--print needs the FILE"},
        {{"--print", "viewer", three, three}, 2, "--print prints one FILE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        fs::remove(cups->Out("viewer.ps"));
        const Outcome run = Print(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(cups->Out("viewer.ps")));
    }
    // The document that can't be cut prints whole.
    EXPECT_TRUE(Queued("viewer", {unmarked}) == kUnmarked);
}

// A port takes the job as a queue does: into the file or device it names; one that can't be
// opened is said with its name and where the ports are set.
TEST_F(PrintBatch, PortsOfThePortsFile) {
    const std::string device = home.Write("device", "earlier job");
    home.Write(".config/print-suite/ports.ini",
               "[Ports]\nLPT2=" + device + "\nLPT3=" + home.File("no-device") + "\n");
    const std::string document = Fixture("five-pages.ps");
    Outcome run = Print({"--print", "lpt2", "--pages", "2", QString::fromStdString(document)});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(ScratchDir::ReadFile(device) == Selection(document, {1}));
    run = Print({"--print", "LPT3", QString::fromStdString(document)});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "LPT3 (" + home.File("no-device") +
                           ") cannot be opened: No such file or directory (ports are set in " +
                           home.File(".config/print-suite/ports.ini") + ")\n");
    EXPECT_FALSE(fs::exists(home.File("no-device")));
}

// A port that names the document itself is refused before anything is written: emptied for
// the job, the document would keep only the pages chosen.
TEST_F(PrintBatch, PortThatIsTheDocumentLeavesItAlone) {
    const std::string document =
        home.Write("doc.ps", ScratchDir::ReadFile(Fixture("five-pages.ps")));
    fs::create_symlink(document, home.File("link.ps"));
    home.Write(".config/print-suite/ports.ini", "[Ports]\nLPT2=" + home.File("link.ps") + "\n");
    const Outcome run =
        Print({"--print", "LPT2", "--pages", "2", QString::fromStdString(document)});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "doc.ps is the file of LPT2 itself: printing it there would overwrite it.\n");
    EXPECT_TRUE(ScratchDir::ReadFile(document) == ScratchDir::ReadFile(Fixture("five-pages.ps")));
}

}  // namespace
}  // namespace vellumor
