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
    EXPECT_EQ(notice.windowTitle(), "Postcriptdruck");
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
