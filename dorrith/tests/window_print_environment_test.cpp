#include "dorrith/window_print_environment.h"

#include "common/core/win_desktop.h"
#include "common/widgets/notice_window.h"
#include "platform/testing/recording_answerer.h"
#include "test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

namespace dorrith::test {
namespace {

TEST(WindowPrintEnvironment, NoticeShowsTheFileWhileItPrintsAndClosesAfter) {
    TempDir dir;
    WriteFile(dir / "Überblick.ps", "%!PS\n");
    common::THinweis notice;
    WindowPrintEnvironment env(notice);
    bool visible = false;
    QString text;
    QString prompt;
    QTimer::singleShot(0, [&] {
        visible = notice.isVisible();
        text = notice.MsgText->text();
        prompt = notice.MsgPrompt->text();
    });
    const PrintOutcome o = RunPrintLoop(RequestToFile(dir, "*.ps"), env);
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
}

TEST(WindowPrintEnvironment, MessagesAppearAtTheWindowOrCentred) {
    TempDir dir;
    platform::testing::ScopedRecordingAnswerer answerer;
    common::THinweis notice;
    WindowPrintEnvironment env(notice);
    RunPrintLoop(RequestToFile(dir, "größe*.ps"), env);
    ASSERT_EQ(answerer.messages.size(), 1u);
    EXPECT_EQ(answerer.messages[0].text, QStringLiteral("GRÖSSE*.PS nicht gefunden!"));
    EXPECT_EQ(answerer.messages[0].type, platform::MsgType::Error);
    EXPECT_EQ(answerer.messages[0].topLeft, QPoint(150, 250));

    env.ShowError(WriteErrorMessage("LPT1"), -1, -1);
    EXPECT_EQ(answerer.messages[1].text, QStringLiteral("Fehler beim Schreiben nach LPT1"));
    EXPECT_FALSE(answerer.messages[1].topLeft);
}

TEST(WindowPrintEnvironment, EventsRunAtMostEveryTwentyMilliseconds) {
    TempDir dir;
    std::string doc = "%!PS\n";
    for (int i = 0; i < 200000; ++i) doc += "(line " + std::to_string(i) + " of a long job) show\n";
    WriteFile(dir / "long.ps", doc);
    common::THinweis notice;
    WindowPrintEnvironment env(notice);
    int rounds = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++rounds; });
    ticker.start(0);  // fires once in every round of pending events
    QElapsedTimer clock;
    clock.start();
    PrintRequest r = RequestToFile(dir, "long.ps");
    r.copies = 3;
    const PrintOutcome o = RunPrintLoop(r, env);
    const qint64 ms = clock.elapsed();
    ticker.stop();
    EXPECT_EQ(o.jobs, 3);
    EXPECT_GE(rounds, 1);
    EXPECT_LE(rounds, ms / WindowPrintEnvironment::kEventIntervalMs + 1) << ms << " ms";
    EXPECT_FALSE(notice.isVisible());
}

}  // namespace
}  // namespace dorrith::test

namespace dorrith::test {
namespace {

TEST(WindowPrintEnvironment, TheLastProgressValueIsShownBeforeTheNoticeCloses) {
    common::THinweis notice;
    long long now = 0;
    WindowPrintEnvironment env(notice, {}, [&now] { return now; });
    Notice n;
    n.text = "/tmp/a.ps";
    env.ShowNotice(n);
    env.SetProgress(40);  // a round of events: into the bar
    now += WindowPrintEnvironment::kEventIntervalMs - 1;
    env.SetProgress(100);  // too soon for a round: kept, no repaint for it now
    EXPECT_EQ(notice.Balken->value(), 40);
    env.CloseNotice();
    EXPECT_EQ(notice.Balken->value(), 100);
}

}  // namespace
}  // namespace dorrith::test

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dorrith::test {
namespace {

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

// A printer program that takes nothing: the run waits for it without freezing the window,
// and the user closing the notice ends the run, kills the program and closes the output.
TEST(WindowPrintEnvironment, ClosingTheNoticeEndsARunThatAPrinterProgramHolds) {
    struct Case {
        const char* what;
        const char* program;   // after "exec", started by a shell that notes its pid
        std::size_t docBytes;  // more than a pipe holds: the writes wait; less: the exit
    };
    const Case cases[] = {
        {"never reads", "sleep 1000", 512 * 1024},
        {"never exits", "tail -f /dev/null", 100},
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
        WindowPrintEnvironment env(notice, dir.path().string());
        PrintRequest r = RequestToFile(dir, "held.ps");
        r.printer = 1;

        // Rounds of events while the run waits, counted up to the user's close; the program
        // never ends by itself, so the run returns only when the close ends it.
        int rounds = 0;
        bool closed = false;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { rounds += closed ? 0 : 1; });
        ticker.start(0);
        QTimer::singleShot(400, [&] {
            closed = true;
            notice.close();
        });
        const int fdsBefore = OpenPipes();
        const PrintOutcome o = RunPrintLoop(r, env);
        ticker.stop();

        EXPECT_TRUE(o.ended);
        EXPECT_FALSE(o.failed);
        EXPECT_TRUE(answerer.messages.empty()) << answerer.messages[0].text.toStdString();
        EXPECT_GE(rounds, 2) << "events stood still";
        EXPECT_EQ(OpenPipes(), fdsBefore);
        const int pid = std::stoi(ReadFile(pidFile));
        EXPECT_NE(::kill(pid, 0), 0) << "the program still runs";
        EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1) << "the program was not reaped";
        EXPECT_FALSE(notice.isVisible());
    }
}

}  // namespace
}  // namespace dorrith::test
