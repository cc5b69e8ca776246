// Dorrith's print loop run from the window: on a TPrintRun, the notice and the messages reach
// the window as events, and the user ends a run that a printer program holds.
#include "dorrith/window_print_environment.h"

#include "common/core/win_desktop.h"
#include "common/widgets/notice_window.h"
#include "common/widgets/print_run.h"
#include "platform/testing/event_wait.h"
#include "platform/testing/recording_answerer.h"
#include "test_support.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>

namespace dorrith::test {
namespace {

using platform::testing::RunEventsUntil;

// Runs `request` on `run` as the window does and waits for its end.
PrintOutcome RunInWindow(common::TPrintRun& run, const PrintRequest& request,
                         const std::string& portsDir = {}) {
    auto outcome = std::make_shared<PrintOutcome>();
    EXPECT_TRUE(run.Start([&request, portsDir, outcome](common::RunSide& side) {
        WindowPrintEnvironment env(side, portsDir);
        *outcome = RunPrintLoop(request, env);
    }));
    RunEventsUntil([&] { return !run.Running(); });
    return *outcome;
}

TEST(WindowPrintEnvironment, NoticeShowsTheFileWhileItPrintsAndClosesAfter) {
    TempDir dir;
    WriteFile(dir / "Überblick.ps", "%!PS\n");
    common::THinweis notice;
    common::TPrintRun run(notice);
    bool visible = false;
    QString text;
    QString prompt;
    QObject::connect(&run, &common::TPrintRun::ProgressShown, [&] {
        visible = notice.isVisible();
        text = notice.MsgText->text();
        prompt = notice.MsgPrompt->text();
    });
    const PrintOutcome o = RunInWindow(run, RequestToFile(dir, "*.ps"));
    EXPECT_EQ(o.jobs, 1);
    EXPECT_TRUE(visible);
    EXPECT_EQ(text, QString::fromStdString(dir / "Überblick.ps"));
    EXPECT_EQ(prompt, QString::fromStdString("wird auf " + dir / "out.prn" + " gedruckt!"));
    EXPECT_EQ(notice.windowTitle(), "Postscriptdruck");
    int x = 150;
    int y = 250;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    common::ClampToScreen(screen.width(), screen.height(), x, y, notice.width(), notice.height());
    EXPECT_EQ(notice.pos(), QPoint(x, y));
    EXPECT_FALSE(notice.isVisible());
    EXPECT_FALSE(run.Failure());
}

TEST(WindowPrintEnvironment, MessagesAppearAtTheWindowOrCentredAndTheRunWaitsForThem) {
    TempDir dir;
    WriteFile(dir / "da.ps", "%!PS\n");
    // The box of the first pattern is closed before the second pattern is printed.
    struct Answerer : platform::testing::RecordingAnswerer {
        std::function<void()> onMessage;
        platform::MsgResult message(const platform::MessageRequest& request) override {
            if (onMessage) onMessage();
            return RecordingAnswerer::message(request);
        }
    } answerer;
    const platform::ScopedAnswerer scope(answerer);
    QStringList seen;
    answerer.onMessage = [&] { seen << (fs::exists(dir / "out.prn") ? "printed" : "waiting"); };
    common::THinweis notice;
    common::TPrintRun run(notice);
    const PrintOutcome o = RunInWindow(run, RequestToFile(dir, "größe*.ps;da.ps"));
    EXPECT_EQ(o.jobs, 1);
    ASSERT_EQ(answerer.messages.size(), 1u);
    EXPECT_EQ(answerer.messages[0].text, QStringLiteral("GRÖSSE*.PS nicht gefunden!"));
    EXPECT_EQ(answerer.messages[0].type, platform::MsgType::Error);
    EXPECT_EQ(answerer.messages[0].topLeft, QPoint(150, 250));
    EXPECT_EQ(seen, QStringList{"waiting"});

    answerer.onMessage = nullptr;
    ASSERT_TRUE(run.Start(
        [](common::RunSide& side) { side.ShowError(WriteErrorMessage("LPT1"), -1, -1); }));
    RunEventsUntil([&] { return !run.Running(); });
    EXPECT_EQ(answerer.messages[1].text, QStringLiteral("Fehler beim Schreiben nach LPT1"));
    EXPECT_FALSE(answerer.messages[1].topLeft);
}

// The bar takes a value at most every 20 ms of the run's clock, however often the job
// reports; the last value still reaches it. The clock here moves 1 ms each time it is read.
TEST(WindowPrintEnvironment, ProgressReachesTheWindowAtMostEveryTwentyMilliseconds) {
    TempDir dir;
    std::string doc = "%!PS\n";
    for (int i = 0; i < 200000; ++i) doc += "(line " + std::to_string(i) + " of a long job) show\n";
    WriteFile(dir / "long.ps", doc);
    common::THinweis notice;
    std::atomic<long long> now{0};
    common::TPrintRun run(notice, [&now] { return now++; });
    std::vector<int> shown;
    QObject::connect(&run, &common::TPrintRun::ProgressShown,
                     [&](int percent) { shown.push_back(percent); });
    PrintRequest r = RequestToFile(dir, "long.ps");
    r.copies = 3;
    const PrintOutcome o = RunInWindow(run, r);
    EXPECT_EQ(o.jobs, 3);
    const long long reads = now;
    ASSERT_FALSE(shown.empty());
    EXPECT_LE(static_cast<long long>(shown.size()),
              reads / WindowPrintEnvironment::kEventIntervalMs + 2);
    EXPECT_GT(shown.size(), 3u);
    EXPECT_EQ(shown.back(), 100);
    EXPECT_FALSE(notice.isVisible());
}

TEST(WindowPrintEnvironment, TheLastProgressValueIsShownBeforeTheNoticeCloses) {
    common::THinweis notice;
    std::atomic<long long> now{0};
    common::TPrintRun run(notice, [&now] { return now.load(); });
    std::vector<int> shown;
    bool visibleAtTheLast = false;
    QObject::connect(&run, &common::TPrintRun::ProgressShown, [&](int percent) {
        shown.push_back(percent);
        visibleAtTheLast = notice.isVisible() && notice.Balken->value() == percent;
    });
    ASSERT_TRUE(run.Start([&now](common::RunSide& side) {
        Notice n;
        n.text = "/tmp/a.ps";
        side.ShowNotice(n);
        side.SetProgress(40);  // the first value goes at once
        now += WindowPrintEnvironment::kEventIntervalMs - 1;
        side.SetProgress(70);  // too soon: kept, then replaced
        side.SetProgress(100);
        side.CloseNotice();
    }));
    RunEventsUntil([&] { return !run.Running(); });
    EXPECT_EQ(shown, (std::vector<int>{40, 100}));
    EXPECT_TRUE(visibleAtTheLast);
    EXPECT_FALSE(notice.isVisible());
}

// The pipes this process holds open (the window's own descriptors come and go).
int OpenPipes() {
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (const dirent* e = ::readdir(d)) {
            char target[64] = {};
            const std::string link = std::string("/proc/self/fd/") + e->d_name;
            if (::readlink(link.c_str(), target, sizeof target - 1) > 0 &&
                std::string(target).starts_with("pipe:"))
                ++n;
        }
        ::closedir(d);
    }
    return n;
}

// A printer program that takes nothing: the run waits for it while the window's events go
// on, and the user closing the notice or pressing Escape on it ends the run, kills the
// program and closes the output. A program that took the job but never ends is waited for
// under a notice that says so.
TEST(WindowPrintEnvironment, TheUserEndsARunThatAPrinterProgramHolds) {
    struct Case {
        const char* what;
        const char* program;   // after "exec", started by a shell that notes its pid
        std::size_t docBytes;  // more than a pipe holds: the writes wait; less: the exit
        bool byEscape;         // else the notice's close button
        const char* prompt;    // of the notice while the run waits
    };
    const Case cases[] = {
        {"never reads", "sleep 1000", 512 * 1024, false, "wird auf LPT1 gedruckt!"},
        {"never exits", "tail -f /dev/null", 100, true,
         "Warten, bis das Druckerprogramm fertig ist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string doc = "%!PS\n";
        while (doc.size() < c.docBytes) doc += "(a line for a printer that takes none) show\n";
        WriteFile(dir / "held.ps", doc);
        const std::string pidFile = dir / "pid";
        WriteFile(dir / "ports.ini",
                  "[Ports]\nLPT1=|sh -c \"echo $$ >'" + pidFile + "'; exec " + c.program + "\"\n");
        platform::testing::ScopedRecordingAnswerer answerer;
        common::THinweis notice;
        common::TPrintRun run(notice);
        PrintRequest r = RequestToFile(dir, "held.ps");
        r.printer = 1;

        const int fdsBefore = OpenPipes();
        auto outcome = std::make_shared<PrintOutcome>();
        const std::string portsDir = dir.path().string();
        ASSERT_TRUE(run.Start([&r, portsDir, outcome](common::RunSide& side) {
            WindowPrintEnvironment env(side, portsDir);
            *outcome = RunPrintLoop(r, env);
        }));
        RunEventsUntil([&] {
            return notice.isVisible() && notice.MsgPrompt->text() == QString::fromUtf8(c.prompt);
        });
        // The window's events go on while the run waits: a timer ticks round after round.
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(0);
        RunEventsUntil([&] { return ticks >= 20; });
        ticker.stop();
        EXPECT_TRUE(run.Running());
        if (c.byEscape)
            QTest::keyClick(&notice, Qt::Key_Escape);
        else
            notice.close();
        RunEventsUntil([&] { return !run.Running(); });

        EXPECT_TRUE(outcome->ended);
        EXPECT_FALSE(outcome->failed);
        EXPECT_TRUE(answerer.messages.empty()) << answerer.messages[0].text.toStdString();
        EXPECT_EQ(OpenPipes(), fdsBefore);
        const int pid = std::stoi(ReadFile(pidFile));
        EXPECT_NE(::kill(pid, 0), 0) << "the program still runs";
        EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1) << "the program was not reaped";
        EXPECT_FALSE(notice.isVisible());
    }
}

}  // namespace
}  // namespace dorrith::test
