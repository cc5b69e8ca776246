// TPrintRun: a run on a thread of its own, its end asked by the user or the window, what it
// raises handed to the window, and a run object that goes while its run still waits.
#include "common/widgets/print_run.h"

#include "common/widgets/notice_window.h"
#include "platform/io_error.h"
#include "platform/testing/event_wait.h"
#include "platform/testing/recording_answerer.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace common {
namespace {

using platform::testing::RunEventsUntil;

void WaitFor(const TPrintRun& run) {
    RunEventsUntil([&] { return !run.Running(); });
}

// A run that goes until it is ended, as one that waits for a printer program does.
void UntilEnded(RunSide& side, std::atomic<bool>& started) {
    print::Notice n;
    n.text = "/tmp/a.ps";
    n.caption = "Postcriptdruck";
    // Started before the notice comes: the notice's event then finds it started.
    started = true;
    side.ShowNotice(n);
    while (true) print::EndIfWanted(side);
}

TEST(TPrintRun, TheUserEndsTheRunOnTheNoticeAndTheWindowHearsOfTheEnd) {
    enum class By { Escape, CloseButton, Window };
    for (const By by : {By::Escape, By::CloseButton, By::Window}) {
        SCOPED_TRACE(static_cast<int>(by));
        THinweis notice;
        TPrintRun run(notice);
        QSignalSpy finished(&run, &TPrintRun::Finished);
        std::atomic<bool> started{false};
        ASSERT_TRUE(run.Start([&started](RunSide& side) { UntilEnded(side, started); }));
        EXPECT_TRUE(run.Running());
        // One run at a time.
        EXPECT_FALSE(run.Start([](RunSide&) {}));
        RunEventsUntil([&] { return started && notice.isVisible(); });
        switch (by) {
            case By::Escape:
                QTest::keyClick(&notice, Qt::Key_Escape);
                break;
            case By::CloseButton:
                notice.close();
                break;
            case By::Window:
                run.End();
                break;
        }
        EXPECT_TRUE(run.EndRequested());
        WaitFor(run);
        EXPECT_EQ(finished.count(), 1);
        EXPECT_FALSE(run.Failure());  // an end the user asked for is no failure
        EXPECT_FALSE(notice.isVisible());
    }
}

TEST(TPrintRun, WhatTheRunRaisesIsKeptForTheWindowAndTheNextRunStartsAfresh) {
    THinweis notice;
    TPrintRun run(notice);
    ASSERT_TRUE(run.Start([](RunSide&) {
        throw platform::InOutError(ENOENT, "LPT1", "LPT1 lässt sich nicht öffnen");
    }));
    WaitFor(run);
    ASSERT_TRUE(run.Failure());
    EXPECT_THROW(std::rethrow_exception(run.Failure()), platform::InOutError);

    bool ran = false;
    ASSERT_TRUE(run.Start([&ran](RunSide& side) { ran = !side.EndWanted(); }));
    WaitFor(run);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(run.Failure());
}

// A run ended before its message box came up shows none; a run object that goes while its
// run waits for a box it asked ends the run and the wait, showing nothing.
TEST(TPrintRun, MessagesOfARunThatEndsAreNotShown) {
    platform::testing::ScopedRecordingAnswerer answerer;
    THinweis notice;
    {
        TPrintRun run(notice);
        ASSERT_TRUE(run.Start([](RunSide& side) {
            while (!side.EndWanted()) QThread::yieldCurrentThread();
            side.ShowError("nicht gezeigt", -1, -1);
        }));
        run.End();
        WaitFor(run);
    }
    std::atomic<bool> asked{false}, returned{false};
    {
        TPrintRun run(notice);
        ASSERT_TRUE(run.Start([&](RunSide& side) {
            asked = true;
            side.ShowError("nie gezeigt", -1, -1);
            returned = true;
        }));
        while (!asked) QThread::yieldCurrentThread();  // no events run: the box stays asked
    }
    EXPECT_TRUE(returned);
    EXPECT_TRUE(answerer.messages.empty()) << answerer.messageTexts().join('|').toStdString();
}

}  // namespace
}  // namespace common
