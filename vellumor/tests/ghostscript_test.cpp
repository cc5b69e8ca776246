#include "vellumor/ghostscript.h"
#include "common/render/render_engine.h"

#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>

namespace vellumor {
namespace {

using test::Fixture;

// One whole interpreter cycle, as the viewer runs it.
bool Render(TGhostScript& gs, const std::string& file) {
    gs.CreateInstance();
    gs.InitInterpreter();
    const bool done = gs.RunFile(file, true);
    gs.ExitInterpreter();
    gs.DeleteInstance();
    return done;
}

// The events are one per process: every test starts and ends without handlers.
class ComponentTest : public ::testing::Test {
protected:
    void TearDown() override {
        TGhostScript gs;
        gs.SetOnInput(nullptr);
        gs.SetOnOutput(nullptr);
        gs.SetOnError(nullptr);
        gs.SetOnPageGenerated(nullptr);
        gs.ClearPages();
    }
};

const std::vector<QImage>& ReferencePages(const std::string& name, int dpi) {
    static std::map<std::pair<std::string, int>, std::vector<QImage>> cache;
    auto& pages = cache[{name, dpi}];
    if (pages.empty()) pages = test::GhostscriptPages(Fixture(name), dpi);
    return pages;
}

class RenderingTest : public ComponentTest, public ::testing::WithParamInterface<int> {};

// Every page must be the picture the interpreter itself renders: a skewed, shifted or
// flipped raster, a wrong bit order or a wrong palette differs in far more than 1 %.
TEST_P(RenderingTest, PagesMatchTheInterpretersOwnRendering) {
    const int depth = GetParam();
    // Drawn whole, drawn whole and taken over in strips by several threads, and drawn band
    // by band.
    const std::uint64_t whole = common::render::RenderLimits{}.wholeRaster;
    for (const auto& [raster, threads] :
         {std::pair{whole, 1}, std::pair{whole, 3}, std::pair{std::uint64_t{0}, 1}}) {
        SCOPED_TRACE(std::string(raster ? "whole raster" : "bands") + ", " +
                     std::to_string(threads) + " threads");
        TGhostScript gs(depth);
        common::render::RenderLimits limits;
        limits.wholeRaster = raster;
        limits.packThreads = threads;
        gs.SetLimits(limits);
        ASSERT_TRUE(Render(gs, Fixture("five-pages.ps")));
        const std::vector<QImage>& reference = ReferencePages("five-pages.ps", 75);
        ASSERT_EQ(reference.size(), 5u);
        ASSERT_EQ(gs.PageCount(), 5);
        for (int n = 1; n <= gs.PageCount(); ++n) {
            const QImage page = gs.GetPage(n);
            ASSERT_EQ(page.size(), reference[static_cast<std::size_t>(n - 1)].size())
                << "page " << n;
            EXPECT_LE(test::DifferingShare(page, reference[static_cast<std::size_t>(n - 1)]), 0.01)
                << "page " << n;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ScreenDepths, RenderingTest, ::testing::Values(32, 24, 16, 8, 4, 1));

// At 300 dpi the pages come band by band, as the library draws a large raster, each band
// taken over on another thread while the library draws the next; they must be the very pages
// drawn whole, whether one thread takes a whole page over or several do, strip by strip.
TEST_F(ComponentTest, PagesDrawnInBandsAreThePagesDrawnWhole) {
    std::vector<std::vector<QImage>> runs;
    for (const auto& [whole, threads] :
         {std::pair{common::render::RenderLimits{}.wholeRaster, 1}, std::pair{~std::uint64_t{0}, 1},
          std::pair{~std::uint64_t{0}, 4}}) {
        TGhostScript gs(24);
        common::render::RenderLimits limits;
        limits.wholeRaster = whole;
        limits.packThreads = threads;
        gs.SetLimits(limits);
        gs.SetResolution(300);
        ASSERT_TRUE(Render(gs, Fixture("three-pages.ps")));
        ASSERT_EQ(gs.PageCount(), 3);
        runs.emplace_back();
        for (int n = 1; n <= 3; ++n) runs.back().push_back(gs.GetPage(n));
    }
    const QImage& first = runs[0][0];
    ASSERT_GT(qsizetype{3} * first.width() * first.height(),
              static_cast<qsizetype>(common::render::RenderLimits{}.wholeRaster));
    const std::vector<QImage> reference = test::GhostscriptPages(Fixture("three-pages.ps"), 300);
    ASSERT_EQ(reference.size(), 3u);
    for (std::size_t n = 0; n < 3; ++n) {
        EXPECT_TRUE(runs[0][n] == runs[1][n]) << "page " << n + 1;
        EXPECT_TRUE(runs[0][n] == runs[2][n]) << "page " << n + 1;
        EXPECT_LE(test::DifferingShare(runs[0][n], reference[n]), 0.001) << "page " << n + 1;
    }
}

struct PatchCase {
    int depth;
    std::vector<int> patches;  // patches (0..15, left to right) whose colour must be kept
    int tolerance;             // per component

    friend void PrintTo(const PatchCase& c, std::ostream* out) { *out << "depth " << c.depth; }
};

class PatchTest : public ComponentTest, public ::testing::WithParamInterface<PatchCase> {};

// Colours are where a wrong channel order or palette shows.
TEST_P(PatchTest, ColoursAreTheInterpretersColours) {
    const PatchCase c = GetParam();
    for (const std::uint64_t whole :
         {common::render::RenderLimits{}.wholeRaster, std::uint64_t{0}}) {
        SCOPED_TRACE(whole ? "whole raster" : "bands");
        TGhostScript gs(c.depth);
        common::render::RenderLimits limits;
        limits.wholeRaster = whole;
        gs.SetLimits(limits);
        gs.SetResolution(72);  // one point a pixel: the patches are 10 pixels wide
        ASSERT_TRUE(Render(gs, Fixture("colour-patches.ps")));
        const QImage& reference = ReferencePages("colour-patches.ps", 72).at(0);
        const QImage page = gs.GetPage(1);
        ASSERT_EQ(page.size(), reference.size());
        for (int patch : c.patches) {
            const QPoint at(patch * 10 + 5, 10);
            const QRgb got = page.pixel(at);
            const QRgb want = reference.pixel(at);
            EXPECT_NEAR(qRed(got), qRed(want), c.tolerance) << "patch " << patch;
            EXPECT_NEAR(qGreen(got), qGreen(want), c.tolerance) << "patch " << patch;
            EXPECT_NEAR(qBlue(got), qBlue(want), c.tolerance) << "patch " << patch;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PatchTest,
    // With the fourth byte the device rounds a grey one step off its png16m device.
    ::testing::Values(PatchCase{32, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 1},
                      PatchCase{24, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 0},
                      PatchCase{16, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 8},
                      // The palette formats dither everything but the colours they hold.
                      PatchCase{8, {0, 1, 2}, 0}, PatchCase{4, {0, 1, 2, 3, 4, 5, 6, 7}, 0}));

// The library crashed intermittently in its initialisation with the display device;
// twenty cycles in one process leave no room for that to hide.
TEST_F(ComponentTest, TwentyRendersInOneProcess) {
    TGhostScript gs;
    for (int run = 0; run < 20; ++run) {
        ASSERT_TRUE(Render(gs, Fixture("three-pages.ps"))) << "run " << run;
        ASSERT_EQ(gs.PageCount(), 3) << "run " << run;
    }
}

TEST_F(ComponentTest, PagesRaiseEventsAndAClearedRunStartsAgain) {
    TGhostScript gs;
    std::vector<int> pages;
    gs.SetOnPageGenerated([&](int page) { pages.push_back(page); });
    ASSERT_TRUE(Render(gs, Fixture("three-pages.ps")));
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(gs.PageCount(), 3);
    EXPECT_EQ(gs.PagesDone(), 3);
    EXPECT_EQ(gs.CurrentDisplayInfo().header.biBitCount, 32);

    pages.clear();
    ASSERT_TRUE(Render(gs, Fixture("five-pages.ps")));
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(gs.PageCount(), 5);
}

TEST_F(ComponentTest, PageOperationsAndTheirEdges) {
    TGhostScript gs;
    int resizes = 0;
    gs.SetOnResizePage([&](TGhostScript& sender) {
        ++resizes;
        EXPECT_EQ(&sender, &gs);
        // The handler sizes the view before the copy: the page is known, not yet copied.
        EXPECT_EQ(sender.PageWidth(), sender.GetPage(sender.CurrentPage()).width());
    });
    EXPECT_EQ(gs.PageWidth(), 0);
    EXPECT_EQ(gs.PageHeight(), 0);
    ASSERT_TRUE(Render(gs, Fixture("three-pages.ps")));

    // Without a bitmap nothing happens.
    gs.FirstPage();
    gs.NextPage();
    gs.GotoPage(2);
    EXPECT_EQ(gs.CurrentPage(), 0);
    EXPECT_EQ(resizes, 0);
    EXPECT_EQ(gs.PageWidth(), 0);

    QImage view;
    gs.SetViewBitmap(&view);
    gs.FirstPage();
    EXPECT_EQ(gs.CurrentPage(), 1);
    EXPECT_EQ(resizes, 1);
    EXPECT_EQ(view, gs.GetPage(1));
    EXPECT_EQ(gs.PageWidth(), view.width());
    EXPECT_EQ(gs.PageHeight(), view.height());

    gs.PrevPage();   // on page 1
    gs.GotoPage(1);  // the current page
    gs.GotoPage(0);
    gs.GotoPage(4);  // above PageCount
    EXPECT_EQ(gs.CurrentPage(), 1);
    EXPECT_EQ(resizes, 1);

    gs.NextPage();
    gs.NextPage();
    EXPECT_EQ(gs.CurrentPage(), 3);
    gs.NextPage();  // on the last page
    EXPECT_EQ(gs.CurrentPage(), 3);
    EXPECT_EQ(resizes, 3);
    gs.GotoPage(2);
    EXPECT_EQ(gs.CurrentPage(), 2);
    EXPECT_EQ(view, gs.GetPage(2));
    EXPECT_TRUE(gs.GetPage(0).isNull());
    EXPECT_TRUE(gs.GetPage(4).isNull());

    gs.ClearPages();
    EXPECT_EQ(gs.CurrentPage(), 0);
    EXPECT_EQ(gs.PageCount(), 0);
    EXPECT_EQ(gs.PageWidth(), 0);
    EXPECT_FALSE(view.isNull());  // the view keeps its copy
}

// Each component has its own events: one document's text never reaches another's window.
TEST_F(ComponentTest, StreamEventsAreTheComponentsOwnAndCallbacksReportLengths) {
    TGhostScript a;
    const TGhostScript b;
    std::string seen;
    int seenLen = -1;
    a.SetOnOutput([&](std::string& value, int len) {
        seen = value;
        seenLen = len;
    });
    std::string text = "x";
    a.OnOutput()(text, 1);
    EXPECT_EQ(seen, "x");
    EXPECT_FALSE(b.OnOutput());

    EXPECT_EQ(TGhostScript::OutputCallback(&a, "0123456789 and beyond", 10), 10);
    EXPECT_EQ(seen, "0123456789");
    EXPECT_EQ(seenLen, 10);
    a.SetOnOutput([](std::string& value, int) { value += "longer"; });
    EXPECT_EQ(TGhostScript::OutputCallback(&a, "0123456789", 10), 10);
    a.SetOnOutput([](std::string& value, int) { value.resize(4); });
    EXPECT_EQ(TGhostScript::OutputCallback(&a, "0123456789", 10), 4);

    int inputs = 0;
    a.SetOnInput([&](std::string&, int len) {
        ++inputs;
        EXPECT_EQ(len, 128);
    });
    char buffer[128] = "untouched";
    EXPECT_EQ(TGhostScript::InputCallback(&a, buffer, 128), 0);
    EXPECT_EQ(inputs, 1);
    EXPECT_STREQ(buffer, "untouched");

    std::string error;
    a.SetOnError([&](std::string& value, int) { error = value; });
    EXPECT_EQ(TGhostScript::ErrorCallback(&a, "bad!", 3), 3);
    EXPECT_EQ(error, "bad");
    EXPECT_EQ(TGhostScript::PollCallback(nullptr), 0);
}

// The interpreter reports a PostScript error on its standard output, in the stream of text.
TEST_F(ComponentTest, InterpreterErrorsArriveAsText) {
    TGhostScript gs;
    std::string errors;
    gs.SetOnOutput([&](std::string& value, int) { errors += value; });
    gs.SetOnError([&](std::string& value, int) { errors += value; });
    EXPECT_FALSE(Render(gs, Fixture("broken.ps")));
    EXPECT_NE(errors.find("/undefined in nosuchoperator"), std::string::npos) << errors;
    EXPECT_EQ(gs.PageCount(), 1);
}

// Documents come from outside: the interpreter runs in its safe mode.
TEST_F(ComponentTest, DocumentCannotReadOtherFiles) {
    TGhostScript gs;
    std::string text;
    gs.SetOnOutput([&](std::string& value, int) { text += value; });
    gs.SetOnError([&](std::string& value, int) { text += value; });
    EXPECT_FALSE(Render(gs, Fixture("reads-a-file.ps")));
    EXPECT_NE(text.find("/invalidfileaccess"), std::string::npos) << text;
    EXPECT_EQ(text.find("root:"), std::string::npos);
}

TEST_F(ComponentTest, ResolutionRefusesZeroAndBelow) {
    std::vector<std::string> messages;
    TGhostScript gs;
    gs.SetOnMessage([&](const std::string& text) { messages.push_back(text); });
    EXPECT_EQ(gs.Resolution(), 75);
    gs.SetResolution(75);
    EXPECT_TRUE(messages.empty());
    for (int refused : {0, -5}) {
        gs.SetResolution(refused);
        EXPECT_EQ(gs.Resolution(), 75);
    }
    EXPECT_EQ(messages, std::vector<std::string>(2, "The resolution cannot be negative"));
    gs.SetResolution(300);
    EXPECT_EQ(gs.Resolution(), 300);
}

TEST_F(ComponentTest, ActiveCreatesAndDeletesTheInstance) {
    TGhostScript gs;
    EXPECT_FALSE(gs.Active());
    gs.SetActive(true);
    EXPECT_TRUE(gs.Active());
    gs.SetActive(true);
    EXPECT_TRUE(gs.Active());
    gs.SetActive(false);
    EXPECT_FALSE(gs.Active());
    gs.DeleteInstance();  // never fails
}

TEST_F(ComponentTest, MissingFileIsReportedAfterThePagesAreCleared) {
    TGhostScript gs;
    ASSERT_TRUE(Render(gs, Fixture("three-pages.ps")));
    gs.CreateInstance();
    gs.InitInterpreter();
    try {
        gs.RunFile("no/such/file.ps", true);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "File no/such/file.ps does not exist.");
    }
    EXPECT_EQ(gs.PageCount(), 0);
    gs.DeleteInstance();
    EXPECT_FALSE(gs.Active());
}

// The library looks a bare file name up in its own folders first; the document must still
// be the one that is run. The viewer's own current folder stays: only the render process
// enters the document's.
TEST_F(ComponentTest, DocumentNamedLikeALibraryFileIsTheOneRun) {
    QTemporaryDir dir;
    const std::string copy = dir.filePath("gs_init.ps").toStdString();
    std::filesystem::copy_file(Fixture("three-pages.ps"), copy);
    const std::filesystem::path before = std::filesystem::current_path();
    TGhostScript gs;
    EXPECT_TRUE(Render(gs, copy));
    EXPECT_EQ(gs.PageCount(), 3);
    EXPECT_EQ(std::filesystem::current_path(), before);
}

// Two components are two documents: each has its own render process and pages.
TEST_F(ComponentTest, TwoComponentsRenderTheirOwnDocuments) {
    TGhostScript a;
    TGhostScript b;
    int pagesOfA = 0;
    a.SetOnPageGenerated([&](int) { ++pagesOfA; });
    a.CreateInstance();
    b.CreateInstance();
    EXPECT_NE(a.Process()->Pid(), b.Process()->Pid());
    a.InitInterpreter();
    b.InitInterpreter();
    EXPECT_TRUE(b.RunFile(Fixture("five-pages.ps"), true));
    EXPECT_TRUE(a.RunFile(Fixture("three-pages.ps"), true));
    EXPECT_EQ(pagesOfA, 3);
    EXPECT_EQ(a.PageCount(), 3);
    EXPECT_EQ(b.PageCount(), 5);
    a.DeleteInstance();
    b.DeleteInstance();
}

TEST_F(ComponentTest, HandlerErrorStopsTheRunAndReachesTheCaller) {
    TGhostScript gs;
    gs.SetOnPageGenerated([](int page) {
        if (page == 2) throw std::runtime_error("handler failed");
    });
    gs.CreateInstance();
    gs.InitInterpreter();
    try {
        gs.RunFile(Fixture("five-pages.ps"), true);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "handler failed");
    }
    EXPECT_EQ(gs.PageCount(), 2);
    gs.ExitInterpreter();
    gs.DeleteInstance();
    gs.SetOnPageGenerated(nullptr);
    EXPECT_TRUE(Render(gs, Fixture("three-pages.ps")));
}

// The library cannot be entered again from its own callback.
TEST_F(ComponentTest, CallsFromInsideARunAreRefused) {
    TGhostScript gs;
    int refused = 0;
    gs.SetOnPageGenerated([&](int) {
        EXPECT_TRUE(gs.InLibrary());
        try {
            gs.RunFile(Fixture("three-pages.ps"), true);
        } catch (const std::runtime_error&) {
            ++refused;
        }
        try {
            gs.DeleteInstance();
        } catch (const std::runtime_error&) {
            ++refused;
        }
    });
    EXPECT_TRUE(Render(gs, Fixture("three-pages.ps")));
    EXPECT_EQ(refused, 6);
    EXPECT_EQ(gs.PageCount(), 3);
    EXPECT_FALSE(gs.InLibrary());
}

TEST_F(ComponentTest, HeldPagesAreCompressed) {
    TGhostScript gs;
    ASSERT_TRUE(Render(gs, Fixture("five-pages.ps")));
    EXPECT_GT(gs.RawBytes(), 0u);
    EXPECT_LT(gs.HeldBytes(), gs.RawBytes() / 2);
}

std::string WriteDocument(const QTemporaryDir& dir, const std::string& name,
                          const std::string& text) {
    const std::string file = dir.filePath(QString::fromStdString(name)).toStdString();
    std::ofstream(file) << text;
    return file;
}

bool ProcessGone(pid_t pid) {
    return kill(pid, 0) != 0 && errno == ESRCH;
}

// The library never calls its poll callback: only ending its process stops such a document.
TEST_F(ComponentTest, DocumentThatNeverEndsIsStoppedAtOnce) {
    QTemporaryDir dir;
    for (const char* endless : {"{} loop", "/f {f} def f", "{ {showpage} stopped pop } loop"}) {
        const std::string file =
            WriteDocument(dir, "endless.ps", std::string("%!\n") + endless + "\n");
        TGhostScript gs;
        QElapsedTimer clock;
        pid_t pid = 0;
        int waits = 0;
        gs.SetOnWaiting([&] {
            ++waits;
            if (clock.elapsed() > 300) gs.StopRendering();
        });
        gs.CreateInstance();
        pid = gs.Process()->Pid();
        gs.InitInterpreter();
        clock.start();
        EXPECT_FALSE(gs.RunFile(file, true)) << endless;
        EXPECT_GT(waits, 3) << endless;  // the waiting ran all the while
        EXPECT_TRUE(gs.Stopped());
        gs.ExitInterpreter();  // the rest of the cycle does nothing
        gs.DeleteInstance();
        EXPECT_FALSE(gs.Active());
        EXPECT_TRUE(ProcessGone(pid)) << endless;
    }
}

// A crash of the library (here its process killed from outside) ends only that process.
TEST_F(ComponentTest, EndedRenderProcessKeepsThePagesAndSaysSo) {
    TGhostScript gs;
    gs.SetOnPageGenerated([&](int page) {
        if (page == 2) kill(gs.Process()->Pid(), SIGKILL);
    });
    gs.CreateInstance();
    gs.InitInterpreter();
    try {
        gs.RunFile(Fixture("five-pages.ps"), true);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("The interpreter ended unexpectedly (signal 9"),
                  std::string::npos)
            << error.what();
    }
    EXPECT_FALSE(gs.Active());
    EXPECT_GE(gs.PageCount(), 2);
    EXPECT_FALSE(gs.GetPage(2).isNull());
    gs.DeleteInstance();
    gs.SetOnPageGenerated(nullptr);
    EXPECT_TRUE(Render(gs, Fixture("three-pages.ps")));
}

// The safe mode lets a document write, delete and read in the temporary folder: the render
// process's is an empty one of its own, removed afterwards.
TEST_F(ComponentTest, DocumentReachesNothingInTheRealTemporaryFolder) {
    const QString tmp = QDir::tempPath();
    const QString tag = QUuid::createUuid().toString(QUuid::Id128);
    const QString victim = tmp + "/vellumor-victim-" + tag;
    const QString made = tmp + "/vellumor-made-" + tag;
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("secret-" + tag.toLatin1());
    }
    QTemporaryDir dir;
    const std::string file =
        WriteDocument(dir, "reach.ps",
                      "%!\n"
                      "{ (" +
                          made.toStdString() +
                          ") (w) file dup (x) writestring closefile } stopped pop\n"
                          "{ (" +
                          victim.toStdString() +
                          ") (r) file 100 string readstring pop = } stopped pop\n"
                          "{ (" +
                          victim.toStdString() +
                          ") deletefile } stopped pop\n"
                          "(done) = showpage\n");
    TGhostScript gs;
    std::string text;
    gs.SetOnOutput([&](std::string& value, int) { text += value; });
    gs.SetOnError([&](std::string& value, int) { text += value; });
    gs.CreateInstance();
    const std::string privateFolder = gs.Process()->TempFolder();
    EXPECT_TRUE(QDir(QString::fromStdString(privateFolder)).isEmpty());
    gs.InitInterpreter();
    EXPECT_TRUE(gs.RunFile(file, true)) << text;
    gs.ExitInterpreter();
    gs.DeleteInstance();
    EXPECT_NE(text.find("done"), std::string::npos) << text;
    EXPECT_EQ(text.find("secret-"), std::string::npos) << text;
    EXPECT_TRUE(QFile::exists(victim));
    EXPECT_FALSE(QFile::exists(made));
    EXPECT_FALSE(std::filesystem::exists(privateFolder));
    QFile::remove(victim);
    QFile::remove(made);
}

// A program about to exit leaves the instance: the process's folder goes at once and the
// process ends, though nobody waits for it; before the interpreter has ended, leaving is
// deleting.
TEST_F(ComponentTest, LeftInstanceEndsItsProcessAndFolderAtOnce) {
    for (const bool exited : {true, false}) {
        SCOPED_TRACE(exited ? "interpreter ended" : "interpreter running");
        TGhostScript gs;
        gs.CreateInstance();
        gs.InitInterpreter();
        ASSERT_TRUE(gs.RunFile(Fixture("three-pages.ps"), true));
        if (exited) gs.ExitInterpreter();
        const pid_t pid = gs.Process()->Pid();
        const std::string folder = gs.Process()->TempFolder();
        ASSERT_TRUE(std::filesystem::is_directory(folder));
        gs.LeaveInstance();
        EXPECT_FALSE(gs.Active());
        EXPECT_FALSE(std::filesystem::exists(folder));
        int status = 0;
        const pid_t got = waitpid(pid, &status, 0);
        EXPECT_TRUE(got == pid || (got < 0 && errno == ECHILD));
        EXPECT_NE(kill(pid, 0), 0);
        EXPECT_EQ(gs.PageCount(), 3);  // the pages stay
    }
}

// 7200 pt at 600 dpi is a raster of 60000 x 60000 pixels: refused with its size, the page's
// number kept for it, and no memory taken for it.
TEST_F(ComponentTest, PageAboveTheLargestRasterIsRefusedAndKeepsItsNumber) {
    QTemporaryDir dir;
    const std::string file =
        WriteDocument(dir, "huge.ps",
                      "%!\n<< /PageSize [72 72] >> setpagedevice showpage\n"
                      "{ << /PageSize [7200 7200] >> setpagedevice showpage } stopped pop\n"
                      "<< /PageSize [72 36] >> setpagedevice showpage\n");
    TGhostScript gs;
    gs.SetResolution(600);
    std::string text;
    gs.SetOnError([&](std::string& value, int) { text += value; });
    std::vector<int> pages;
    gs.SetOnPageGenerated([&](int page) { pages.push_back(page); });
    EXPECT_TRUE(Render(gs, file));
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(gs.PageCount(), 3);
    EXPECT_TRUE(gs.GetPage(2).isNull());
    EXPECT_FALSE(gs.GetPage(3).isNull());
    EXPECT_EQ(gs.GetPage(3).size(), QSize(600, 300));
    EXPECT_TRUE(gs.PageRefusal(1).empty());
    EXPECT_NE(gs.PageRefusal(2).find("60000 x 60000 pixels"), std::string::npos)
        << gs.PageRefusal(2);
    EXPECT_NE(text.find("Page 2 is not shown: The page asks for 60000 x 60000 pixels"),
              std::string::npos)
        << text;
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    EXPECT_LT(usage.ru_maxrss, 1024 * 1024) << "kB";  // far below the 10 GB of the raster
}

TEST_F(ComponentTest, AntialiasingSmoothsTheEdges) {
    TGhostScript gs;
    ASSERT_TRUE(Render(gs, Fixture("three-pages.ps")));
    const QImage plain = gs.GetPage(1).convertToFormat(QImage::Format_Grayscale8);
    gs.SetAntialias(true);
    ASSERT_TRUE(Render(gs, Fixture("three-pages.ps")));
    const QImage smooth = gs.GetPage(1).convertToFormat(QImage::Format_Grayscale8);
    auto greys = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const int v = image.constScanLine(y)[x];
                if (v > 32 && v < 224) ++count;
            }
        return count;
    };
    EXPECT_LT(greys(plain), 50);
    EXPECT_GT(greys(smooth), 500);
}

// Held pages beyond the budget wait in the page file and come back the same.
TEST_F(ComponentTest, PagesBeyondTheBudgetAreHeldInAFile) {
    TGhostScript gs;
    ASSERT_TRUE(Render(gs, Fixture("five-pages.ps")));
    std::vector<QImage> inMemory;
    for (int n = 1; n <= 5; ++n) inMemory.push_back(gs.GetPage(n).copy());
    gs.SetPageBudget(0);
    ASSERT_TRUE(Render(gs, Fixture("five-pages.ps")));
    EXPECT_EQ(gs.MemoryBytes(), 0u);
    EXPECT_GT(gs.HeldBytes(), 0u);
    for (int n = 5; n >= 1; --n)
        EXPECT_EQ(gs.GetPage(n), inMemory[static_cast<std::size_t>(n - 1)]);
    gs.SetPageBudget(std::size_t{256} << 20);
}

// A re-render keeps the old pages to show until the new ones replace them.
TEST_F(ComponentTest, ReplacedPagesStayUntilTheNewOnesArrive) {
    TGhostScript gs;
    ASSERT_TRUE(Render(gs, Fixture("five-pages.ps")));
    const QSize old = gs.GetPage(1).size();
    gs.SetResolution(150);
    std::vector<std::pair<int, int>> seen;  // page, width of page 5 meanwhile
    gs.SetOnPageGenerated([&](int page) { seen.emplace_back(page, gs.GetPage(5).width()); });
    gs.ReplacePages();
    gs.CreateInstance();
    gs.InitInterpreter();
    ASSERT_TRUE(gs.RunFile(Fixture("five-pages.ps"), false));
    gs.DeleteInstance();
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].second, old.width());
    EXPECT_EQ(seen[4].second, old.width() * 2);
    EXPECT_EQ(gs.PageCount(), 5);
}

// The display callbacks inside the render process.
class RecordingSink : public common::render::RenderSink {
public:
    void Text(common::render::Msg, std::string_view text) override { texts += text; }
    void Input(int) override {}
    void Size(int, int, int, unsigned) override {}
    void Band(const common::render::RasterBand& band) override {
        // The first byte of each row, top first.
        for (int i = 0; i < band.rows; ++i) {
            const int row = band.bottomFirst ? band.rows - 1 - i : i;
            rows.push_back(band.bytes[static_cast<std::size_t>(row) * band.raster]);
        }
        if (band.last) pages.push_back(band.number);
    }
    void Refused(int number, const std::string& why) override { refused.emplace_back(number, why); }
    std::string texts;
    std::vector<int> pages;
    std::vector<int> rows;
    std::vector<std::pair<int, std::string>> refused;
};

// The viewer does not load the library: its revision is the one the render process reports,
// the same as the gs program's of this system.
TEST_F(ComponentTest, RevisionComesFromTheRenderProcess) {
    TGhostScript gs;
    EXPECT_EQ(gs.Revision().revision, 0);
    gs.CreateInstance();
    gs.DeleteInstance();
    QProcess version;
    version.start(QStringLiteral("gs"), {QStringLiteral("--version")});
    ASSERT_TRUE(version.waitForFinished(30000));
    const QStringList parts =
        QString::fromLatin1(version.readAllStandardOutput()).trimmed().split('.');
    ASSERT_GE(parts.size(), 2);
    EXPECT_EQ(gs.Revision().revision, parts[0].toLong() * 1000 + parts[1].toLong() * 10 +
                                          (parts.size() > 2 ? parts[2].toLong() : 0));
    EXPECT_NE(gs.Revision().product.find("Ghostscript"), std::string::npos);
}

// When a page is too large for a raster, the library announces the new size (presize), gets
// none from us or frees the old raster without a new one (size never comes), and still
// delivers the page: it is refused, never read from freed memory, and keeps its number.
TEST(RenderEngine, PageWithoutARasterIsRefusedAndKeepsItsNumber) {
    RecordingSink sink;
    common::render::RenderEngine engine(sink, 1u << 20, common::render::RenderLimits{}.wholeRaster);
    const display_callback& cb = engine.DisplayCallbacks();
    EXPECT_EQ(cb.size, static_cast<int>(sizeof(display_callback)));
    const unsigned int format = common::render::DisplayFormatArg(24);
    std::vector<unsigned char> raster(8 * 24, 0xff);  // 8 rows of 8 white pixels
    ASSERT_EQ(cb.display_open(nullptr, nullptr), 0);
    ASSERT_EQ(cb.display_size(nullptr, nullptr, 8, 8, 24, format, raster.data()), 0);
    EXPECT_EQ(cb.display_page(nullptr, nullptr, 1, 0), 0);

    // Above the largest raster: refused before the library allocates it.
    EXPECT_LT(cb.display_presize(nullptr, nullptr, 1000, 1000, 3000, format), 0);
    raster = {};
    EXPECT_LT(cb.display_page(nullptr, nullptr, 1, 0), 0);
    // Small enough, but no raster came.
    EXPECT_EQ(cb.display_presize(nullptr, nullptr, 8, 8, 24, format), 0);
    EXPECT_LT(cb.display_page(nullptr, nullptr, 1, 0), 0);
    raster.assign(8 * 24, 0);
    ASSERT_EQ(cb.display_size(nullptr, nullptr, 8, 8, 24, format, raster.data()), 0);
    EXPECT_EQ(cb.display_page(nullptr, nullptr, 1, 0), 0);

    EXPECT_EQ(sink.pages, (std::vector<int>{1, 4}));
    ASSERT_EQ(sink.refused.size(), 2u);
    EXPECT_EQ(sink.refused[0].first, 2);
    EXPECT_EQ(sink.refused[0].second,
              "The page asks for 1000 x 1000 pixels (3 MB), more than the largest raster "
              "allowed (1 MB)");
    EXPECT_EQ(sink.refused[1].first, 3);
}

// A page above the whole-raster size gets no raster: the library asks for bands, which are
// taken top first whatever the row order, the page ends with the request after its last band,
// and a page left halfway or without a size is refused under its number.
TEST(RenderEngine, LargePageComesBandByBandTopFirst) {
    RecordingSink sink;
    common::render::RenderEngine engine(sink, 1000,
                                        100);  // a raster above 100 bytes comes in bands
    const display_callback& cb = engine.DisplayCallbacks();
    const unsigned int format = common::render::DisplayFormatArg(24);  // bottom row first
    ASSERT_EQ(cb.display_open(nullptr, nullptr), 0);
    ASSERT_EQ(cb.display_presize(nullptr, nullptr, 8, 10, 24, format), 0);
    ASSERT_EQ(cb.display_memalloc(nullptr, nullptr, 240), nullptr);
    ASSERT_EQ(cb.display_size(nullptr, nullptr, 8, 10, 24, format, nullptr), 0);

    // Draws a page as the library does; each row holds its row number (0: the bottom one).
    auto draw = [&] {
        std::vector<std::pair<int, int>> asked;  // y and height of each band
        for (int calls = 0; calls < 20; ++calls) {
            void* memory = nullptr;
            int ox = -1, oy = -1, raster = 0, planeRaster = -1, x = -1, y = -1, w = -1, h = -1;
            const int code = cb.display_rectangle_request(nullptr, nullptr, &memory, &ox, &oy,
                                                          &raster, &planeRaster, &x, &y, &w, &h);
            if (code < 0) return std::make_pair(code, asked);
            if (w == 0 || h == 0) break;
            EXPECT_EQ(std::make_tuple(ox, oy, x, w, raster, planeRaster),
                      std::make_tuple(0, y, 0, 8, 24, 0));
            for (int row = 0; row < h; ++row)
                std::memset(static_cast<unsigned char*>(memory) + row * raster, y + row, 24);
            asked.emplace_back(y, h);
        }
        return std::make_pair(0, asked);
    };
    EXPECT_EQ(cb.display_adjust_band_height(nullptr, nullptr, 4), 0);
    using Bands = std::vector<std::pair<int, int>>;
    EXPECT_EQ(draw(), std::make_pair(0, Bands{{8, 2}, {4, 4}, {0, 4}}));
    EXPECT_EQ(cb.display_adjust_band_height(nullptr, nullptr, 4), 0);
    EXPECT_EQ(draw().first, 0);  // the next page of the same size
    EXPECT_EQ(sink.pages, (std::vector<int>{1, 2}));
    std::vector<int> topFirst;
    for (int row = 9; row >= 0; --row) topFirst.push_back(row);
    EXPECT_EQ(std::vector<int>(sink.rows.begin(), sink.rows.begin() + 10), topFirst);

    // A page left after its first band, then one above the largest raster.
    EXPECT_EQ(cb.display_adjust_band_height(nullptr, nullptr, 4), 0);
    void* memory = nullptr;
    int ox, oy, raster, planeRaster, x, y, w, h;
    ASSERT_EQ(cb.display_rectangle_request(nullptr, nullptr, &memory, &ox, &oy, &raster,
                                           &planeRaster, &x, &y, &w, &h),
              0);
    EXPECT_LT(cb.display_presize(nullptr, nullptr, 100, 100, 300, format), 0);
    EXPECT_EQ(cb.display_adjust_band_height(nullptr, nullptr, 4), 0);
    EXPECT_LT(draw().first, 0);
    EXPECT_EQ(sink.pages, (std::vector<int>{1, 2}));
    ASSERT_EQ(sink.refused.size(), 2u);
    EXPECT_EQ(sink.refused[0],
              std::make_pair(3, std::string("The interpreter did not finish the page")));
    EXPECT_EQ(sink.refused[1].first, 4);
    EXPECT_EQ(sink.refused[1].second.rfind("The page asks for 100 x 100 pixels", 0), 0u);
}

}  // namespace
}  // namespace vellumor

namespace vellumor {
namespace {

// The component's depth, resolution and antialiasing reach the interpreter's argument list.
TEST(InterpreterArguments, TakeTheComponentsSettings) {
    TGhostScript gs(16);
    gs.SetResolution(150);
    gs.SetAntialias(true);
    const std::vector<std::string> args = gs.InterpreterArguments();
    EXPECT_EQ(args.front(), TGhostScript::RendererProgram());
    EXPECT_EQ(args.at(2), "-dDisplayFormat=204801");
    EXPECT_EQ(args.at(3), "-r150");
    EXPECT_EQ(args.back(), "-dGraphicsAlphaBits=4");
}

}  // namespace
}  // namespace vellumor
