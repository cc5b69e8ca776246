#include "vellumor/render_pool.h"

#include "common/postscript/page_index.h"
#include "common/render/interpreter_args.h"
#include "platform/testing/event_wait.h"
#include "platform/testing/scratch_dir.h"
#include "test_support.h"
#include "vellumor/ghostscript.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <vector>

namespace vellumor {
namespace {

using common::render::CompressedPage;
using test::Fixture;

PoolOptions Options(int processes) {
    PoolOptions options;
    options.program = TGhostScript::RendererProgram();
    common::render::RenderSettings settings;
    settings.screenDepth = 24;
    options.arguments = common::render::InterpreterArguments(options.program, settings);
    options.processes = processes;
    return options;
}

// Runs the event loop until `pool` says it is done; a bound that only a hung test reaches.
struct Collected {
    std::map<int, QImage> pages;
    std::map<int, std::string> refused;
    int mismatch = -1;
    bool done = false;
    std::string failure;
    std::string text;  // the interpreter's, both streams
};

Collected Collect(RenderPool& pool) {
    Collected got;
    QEventLoop loop;
    QObject::connect(&pool, &RenderPool::page, &loop,
                     [&](int n, const CompressedPage& page) { got.pages[n] = page.Expand(); });
    QObject::connect(&pool, &RenderPool::refused, &loop,
                     [&](int n, const std::string& why) { got.refused[n] = why; });
    QObject::connect(&pool, &RenderPool::text, &loop,
                     [&](common::render::Msg, const std::string& text) { got.text += text; });
    QObject::connect(&pool, &RenderPool::mismatch, &loop, [&](int n) {
        got.mismatch = n;
        loop.quit();
    });
    QObject::connect(&pool, &RenderPool::failed, &loop, [&](const std::string& why) {
        got.failure = why;
        if (pool.Sequential()) loop.quit();
    });
    QObject::connect(&pool, &RenderPool::finished, &loop, [&](bool done) {
        got.done = done;
        loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    return got;
}

std::vector<int> AllPages(int count) {
    std::vector<int> pages;
    for (int n = 1; n <= count; ++n) pages.push_back(n);
    return pages;
}

class CorpusTest : public ::testing::TestWithParam<const char*> {};

// Every document of the corpus, rendered page by page in several processes, gives the pages
// that rendering it whole gives, bit for bit.
TEST_P(CorpusTest, PageByPageRendersTheSamePagesAsInSequence) {
    const std::string file = Fixture(GetParam());
    RenderPool whole(file, Options(1));
    const Collected sequential = Collect(whole);
    ASSERT_TRUE(sequential.done) << sequential.failure;
    ASSERT_FALSE(sequential.pages.empty());

    const common::postscript::DocumentIndex index = common::postscript::IndexFile(file);
    ASSERT_TRUE(index.pageByPage) << index.whyNot;
    // Each process sent one page at a time, and pages ahead of the one it renders.
    for (const int ahead : {0, 2}) {
        PoolOptions options = Options(3);
        options.ahead = ahead;
        RenderPool pool(file, LayoutOf(index), options);
        ASSERT_EQ(pool.PageCount(), static_cast<int>(sequential.pages.size()));
        pool.Want(AllPages(pool.PageCount()));
        const Collected paged = Collect(pool);
        ASSERT_TRUE(paged.done) << paged.failure;
        EXPECT_TRUE(paged.refused.empty());
        ASSERT_EQ(paged.pages.size(), sequential.pages.size());
        for (const auto& [n, image] : sequential.pages) {
            ASSERT_FALSE(image.isNull());
            EXPECT_TRUE(paged.pages.at(n) == image)
                << GetParam() << " page " << n << " ahead " << ahead;
        }
    }

    // And every page in a spare started before the pool and taken while it still starts.
    SpareProcess spare;
    PoolOptions one = Options(1);
    spare.Start(StartOf(one));
    const pid_t sparePid = spare.Pid();
    ASSERT_GT(sparePid, 0);
    one.spare = &spare;
    RenderPool adopting(file, LayoutOf(index), one);
    adopting.Want(AllPages(adopting.PageCount()));
    EXPECT_FALSE(spare.Held());
    EXPECT_EQ(adopting.Pids(), std::vector<pid_t>{sparePid});
    const Collected through = Collect(adopting);
    ASSERT_TRUE(through.done) << through.failure;
    EXPECT_EQ(adopting.Pids(), std::vector<pid_t>{sparePid});
    ASSERT_EQ(through.pages.size(), sequential.pages.size());
    for (const auto& [n, image] : sequential.pages)
        EXPECT_TRUE(through.pages.at(n) == image) << GetParam() << " page " << n << " in a spare";
}

INSTANTIATE_TEST_SUITE_P(Producers, CorpusTest,
                         ::testing::Values("three-pages.ps", "five-pages.ps", "enscript-three.ps",
                                           "pdf2ps-five.ps", "pdftops-five.ps"));

// A page whose section draws two pages shows that the structure lies: the pool says so
// rather than numbering pages wrongly.
TEST(RenderPool, SectionThatDrawsTwoPagesIsAMismatch) {
    const std::string file = Fixture("lying-structure.ps");
    const common::postscript::DocumentIndex index = common::postscript::IndexFile(file);
    ASSERT_TRUE(index.pageByPage);
    for (const int ahead : {0, 2}) {
        PoolOptions options = Options(1);
        options.ahead = ahead;
        RenderPool pool(file, LayoutOf(index), options);
        pool.Want({1, 2, 3});
        const Collected got = Collect(pool);
        EXPECT_EQ(got.mismatch, 1) << "ahead " << ahead;
    }
    RenderPool whole(file, Options(1));
    EXPECT_EQ(Collect(whole).pages.size(), 4u);
}

// Only the pages asked for are rendered, whatever their place in the document.
TEST(RenderPool, RendersOnlyThePagesAskedFor) {
    const std::string file = Fixture("five-pages.ps");
    RenderPool pool(file, LayoutOf(common::postscript::IndexFile(file)), Options(2));
    pool.Want({5, 2});
    const Collected got = Collect(pool);
    EXPECT_TRUE(got.done);
    std::vector<int> numbers;
    for (const auto& entry : got.pages) numbers.push_back(entry.first);
    EXPECT_EQ(numbers, (std::vector<int>{2, 5}));
    EXPECT_LE(pool.Pids().size(), 2u);
}

// The pages sent ahead to a process that ends are rendered by the next one: each page is
// delivered, or refused as the one it was rendering.
TEST(RenderPool, PagesSentAheadOfAProcessThatEndsGoToAnother) {
    const std::string file = Fixture("five-pages.ps");
    PoolOptions options = Options(1);
    options.ahead = 3;
    RenderPool pool(file, LayoutOf(common::postscript::IndexFile(file)), options);
    pool.Want(AllPages(5));
    pid_t ended = -1;
    QObject::connect(&pool, &RenderPool::page, [&](int, const CompressedPage&) {
        if (ended > 0) return;
        ended = pool.Pids().at(0);
        kill(ended, SIGKILL);
    });
    const Collected got = Collect(pool);
    EXPECT_TRUE(got.done);
    EXPECT_LE(got.refused.size(), 1u);
    EXPECT_EQ(got.pages.size() + got.refused.size(), 5u);
    for (const auto& [n, why] : got.refused) EXPECT_EQ(got.pages.count(n), 0u) << n;
    ASSERT_EQ(pool.Pids().size(), 1u);
    EXPECT_NE(pool.Pids().front(), ended);
}

// Pages sent ahead never wait on a full pipe: a page whose section is larger than the
// process's input holds goes only once the pages before it are answered, while the process
// sends pages of noise (which the test reads only after asking for them all). Written ahead,
// it would wait for the process, which waits for its pages to be read.
TEST(RenderPool, ALargeSectionIsNotSentAheadIntoAFullPipe) {
    platform::testing::ScratchDir dir;
    std::string doc =
        "%!PS-Adobe-3.0\n%%Pages: 12\n%%EndComments\n%%BeginProlog\n"
        "/noise { 128 128 8 [128 0 0 -128 0 128] { 128 string dup length 1 sub 0 1 "
        "3 -1 roll { 1 index exch rand 256 mod put } for } image } def\n"
        "%%EndProlog\n";
    for (int n = 1; n <= 12; ++n) {
        doc += "%%Page: " + std::to_string(n) + " " + std::to_string(n) + "\n";
        if (n == 9)
            for (int line = 0; line < 40000; ++line)
                doc += "% a long comment line that pads the section of page nine\n";
        doc += "gsave 612 792 scale noise grestore showpage\n";
    }
    doc += "%%EOF\n";
    const std::string file = dir.Write("noise.ps", doc);
    PoolOptions options = Options(1);
    options.ahead = 11;
    RenderPool pool(file, LayoutOf(common::postscript::IndexFile(file)), options);
    alarm(60);  // a pool that waits for ever ends the test binary
    pool.Want(AllPages(12));
    const Collected got = Collect(pool);
    alarm(0);
    EXPECT_TRUE(got.done);
    EXPECT_EQ(got.pages.size(), 12u);
}

// A file read again keeps the processes when only its header comments changed (a new date),
// and not when its prolog did; the pages it then renders are the new file's.
TEST(RenderPool, ReopenedFileKeepsTheProcessesOfAnUnchangedProlog) {
    platform::testing::ScratchDir dir;
    const std::string original = platform::testing::ScratchDir::ReadFile(Fixture("five-pages.ps"));
    const std::string file = dir.Write("doc.ps", original);
    RenderPool pool(file, LayoutOf(common::postscript::IndexFile(file)), Options(1));
    pool.Want({2});
    ASSERT_TRUE(Collect(pool).done);
    const std::vector<pid_t> pids = pool.Pids();
    ASSERT_EQ(pids.size(), 1u);

    // Redated, and page 2 now draws what page 4 did.
    RenderPool fresh(Fixture("five-pages.ps"),
                     LayoutOf(common::postscript::IndexFile(Fixture("five-pages.ps"))), Options(1));
    fresh.Want({4});
    const QImage four = Collect(fresh).pages.at(4);
    const common::postscript::DocumentIndex old = common::postscript::IndexFile(file);
    const auto section = [&](int n) {
        const auto& range = old.pages[static_cast<std::size_t>(n - 1)].range;
        return original.substr(range.begin, range.end - range.begin);
    };
    std::string changed =
        "%!PS-Adobe-3.0\n%%CreationDate: tomorrow\n" + original.substr(original.find('\n') + 1);
    const std::string two = section(2);
    changed.replace(changed.find(two), two.size(), section(4));
    dir.Write("new.ps", changed);
    std::filesystem::rename(dir.File("new.ps"), file);
    ASSERT_TRUE(pool.Reopen(file, LayoutOf(common::postscript::IndexFile(file))));
    pool.Want({2});
    const Collected again = Collect(pool);
    EXPECT_EQ(pool.Pids(), pids);
    ASSERT_EQ(again.pages.count(2), 1u);
    EXPECT_TRUE(again.pages.at(2) == four);

    // Another prolog: the processes' is of no use.
    const std::size_t prolog = changed.find("%%EndProlog");
    ASSERT_NE(prolog, std::string::npos);
    dir.Write("doc.ps", changed.substr(0, prolog) + "/unused 1 def\n" + changed.substr(prolog));
    EXPECT_FALSE(pool.Reopen(file, LayoutOf(common::postscript::IndexFile(file))));
}

// Only a process started exactly as the pool starts its own may be taken: other arguments,
// limits or another program would render other pages or under other limits.
TEST(SpareProcess, StartIsThePoolsOnlyWhenEveryPartIsTheSame) {
    const PoolOptions pool = Options(3);
    const auto arguments = [&](int resolution, bool antialias) {
        common::render::RenderSettings settings;
        settings.screenDepth = 24;
        settings.resolution = resolution;
        settings.antialias = antialias;
        return common::render::InterpreterArguments(pool.program, settings);
    };
    struct Case {
        const char* what;
        std::function<void(PoolOptions&)> change;
        bool same;
    };
    for (const Case& c : std::vector<Case>{
             {"unchanged", [](PoolOptions&) {}, true},
             {"another number of processes and a lead",
              [](PoolOptions& o) {
                  o.processes = 1;
                  o.lead = "<< /PageSize [100 100] >> setpagedevice\n";
              },
              true},
             {"the default resolution set again",
              [&](PoolOptions& o) { o.arguments = arguments(75, false); }, true},
             {"another resolution", [&](PoolOptions& o) { o.arguments = arguments(100, false); },
              false},
             {"antialiased", [&](PoolOptions& o) { o.arguments = arguments(75, true); }, false},
             {"another reduce factor only", [](PoolOptions& o) { o.reduce = 4; }, false},
             {"another address space", [](PoolOptions& o) { o.limits.memoryBytes /= 2; }, false},
             {"another largest raster", [](PoolOptions& o) { o.limits.largestRaster /= 2; }, false},
             {"another whole raster", [](PoolOptions& o) { o.limits.wholeRaster *= 2; }, false},
             {"another program", [](PoolOptions& o) { o.program += "-other"; }, false},
             {"the text device",
              [](PoolOptions& o) { o.arguments = common::render::TextArguments(o.program); },
              false},
         }) {
        PoolOptions other = pool;
        c.change(other);
        EXPECT_EQ(StartOf(other) == StartOf(pool), c.same) << c.what;
    }
}

// A spare taken says to the log what a process of the pool's own says (the library's banner
// at its start included), though it said it before there was a pool.
TEST(SpareProcess, TakenSpareSaysWhatAProcessOfThePoolsOwnSays) {
    const std::string file = Fixture("five-pages.ps");
    const PageLayoutOfFile layout = LayoutOf(common::postscript::IndexFile(file));
    RenderPool own(file, layout, Options(1));
    own.Want({2});
    const Collected fresh = Collect(own);
    ASSERT_TRUE(fresh.done) << fresh.failure;

    SpareProcess spare;
    PoolOptions options = Options(1);
    spare.Start(StartOf(options));
    platform::testing::RunEventsUntil([&] { return spare.Ready(); });
    options.spare = &spare;
    RenderPool adopting(file, layout, options);
    adopting.Want({2});
    const Collected through = Collect(adopting);
    ASSERT_TRUE(through.done) << through.failure;
    EXPECT_EQ(through.text, fresh.text);
    EXPECT_TRUE(through.pages.at(2) == fresh.pages.at(2));
}

// A spare that is not the pool's, or no longer there, ends or is gone; the pool starts its
// own process and says nothing of it.
TEST(SpareProcess, SpareNotThePoolsIsEndedAndThePoolStartsItsOwn) {
    const std::string file = Fixture("five-pages.ps");
    const PageLayoutOfFile layout = LayoutOf(common::postscript::IndexFile(file));
    struct Case {
        const char* what;
        std::function<void(ProcessStart&)> start;
        std::function<void(SpareProcess&)> meanwhile;
    };
    for (const Case& c : std::vector<Case>{
             {"another resolution",
              [](ProcessStart& s) {
                  common::render::RenderSettings settings;
                  settings.screenDepth = 24;
                  settings.resolution = 100;
                  s.arguments = common::render::InterpreterArguments(s.program, settings);
              },
              [](SpareProcess&) {}},
             {"other limits", [](ProcessStart& s) { s.limits.largestRaster /= 2; },
              [](SpareProcess&) {}},
             {"killed before it was taken", [](ProcessStart&) {},
              [](SpareProcess& spare) {
                  kill(spare.Pid(), SIGKILL);
                  platform::testing::RunEventsUntil([&] { return !spare.Held(); });
              }},
             {"a program that cannot start",
              [](ProcessStart& s) { s.program = "/nonexistent/render-process"; },
              [](SpareProcess&) {}},
             {"an interpreter that cannot initialise",
              [](ProcessStart& s) { s.arguments.push_back("-sDEVICE=nosuchdevice"); },
              [](SpareProcess& spare) {
                  platform::testing::RunEventsUntil([&] { return !spare.Held(); });
              }},
         }) {
        SCOPED_TRACE(c.what);
        PoolOptions options = Options(1);
        ProcessStart start = StartOf(options);
        c.start(start);
        SpareProcess spare;
        spare.Start(start);
        const pid_t sparePid = spare.Pid();
        c.meanwhile(spare);
        options.spare = &spare;
        RenderPool pool(file, layout, options);
        pool.Want({2});
        EXPECT_FALSE(spare.Held());
        const Collected got = Collect(pool);
        EXPECT_TRUE(got.done);
        EXPECT_EQ(got.failure, "");
        EXPECT_EQ(got.pages.count(2), 1u);
        const std::vector<pid_t> pids = pool.Pids();
        ASSERT_EQ(pids.size(), 1u);
        EXPECT_NE(pids[0], sparePid);
        if (sparePid > 0) {
            EXPECT_NE(kill(sparePid, 0), 0);  // ended and reaped
        }
    }
}

// The temporary folder a render process was started with (its --temp argument).
std::string TempFolderOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::vector<std::string> args;
    for (std::string arg; std::getline(in, arg, '\0');) args.push_back(arg);
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--temp") return args[i + 1];
    return {};
}

// A program about to exit leaves its idle processes: their folders go at once, and the
// processes end without being waited for (this test collects them itself).
TEST(RenderPool, LeaveEndsTheProcessesAndTheirFoldersAtOnce) {
    const std::string file = Fixture("five-pages.ps");
    RenderPool pool(file, LayoutOf(common::postscript::IndexFile(file)), Options(2));
    pool.Want({1, 2, 3, 4, 5});
    ASSERT_TRUE(Collect(pool).done);
    const std::vector<pid_t> pids = pool.Pids();
    ASSERT_FALSE(pids.empty());
    std::vector<std::string> folders;
    for (pid_t pid : pids) {
        folders.push_back(TempFolderOf(pid));
        ASSERT_TRUE(std::filesystem::is_directory(folders.back())) << folders.back();
    }
    pool.Leave();
    EXPECT_TRUE(pool.Pids().empty());
    for (const std::string& folder : folders) EXPECT_FALSE(std::filesystem::exists(folder));
    for (pid_t pid : pids) {
        // Collected here, unless it was gone already when it was ended.
        int status = 0;
        const pid_t got = waitpid(pid, &status, 0);
        if (got == pid) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        } else {
            EXPECT_EQ(errno, ECHILD);
        }
        EXPECT_NE(kill(pid, 0), 0);
    }
}

}  // namespace
}  // namespace vellumor
