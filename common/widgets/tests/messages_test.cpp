/*
 * Exercises the message helpers with a recorder answering in place of a user. The tests call a
 * helper and then read from the recorder the text, type, buttons and position that were asked for.
 * Where a yes or no decides the result, the answers are queued first. The last test sends an event
 * instead of calling a helper, to cover the way from an exception to its report.
 */
#include "common/widgets/messages.h"
#include "common/widgets/history_list.h"
#include "platform/application.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QScreen>

#include "platform/testing/recording_answerer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace common {
namespace {

// gtest builds a new fixture for each test, so messages and queued answers do not carry over from
// one test to the next.
class MessagesTest : public testing::Test {
protected:
    platform::testing::ScopedRecordingAnswerer recorder;
};

TEST_F(MessagesTest, ErrorDlgAtIsCentredOrPlacedUncorrected) {
    // A left of -1 means no position, even though the top is 300. The second call's 5000, 7000
    // must come back unclamped.
    ErrorDlgAt("a", platform::MsgType::Warning, platform::MsgButtons::OkCancel, 0, -1, 300);
    ErrorDlgAt("b", platform::MsgType::Error, platform::MsgButtons::Ok, 0, 5000, 7000);
    ASSERT_EQ(recorder.messages.size(), 2u);
    EXPECT_FALSE(recorder.messages[0].topLeft.has_value());
    EXPECT_EQ(recorder.messages[0].type, platform::MsgType::Warning);
    EXPECT_EQ(recorder.messages[0].buttons, platform::MsgButtons::OkCancel);
    EXPECT_EQ(recorder.messages[1].topLeft, QPoint(5000, 7000));
}

TEST_F(MessagesTest, ConfirmAtAsksYesNoAndKeepsTheBoxOnTheScreen) {
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // The answers are used in order: Yes for the first box, No for the second.
    recorder.messageAnswers = {platform::MsgResult::Yes, platform::MsgResult::No};
    EXPECT_TRUE(ConfirmAt("Überschreiben?", screen.width() - 10, 20));
    EXPECT_FALSE(ConfirmAt("Überschreiben?", -1, -1));
    ASSERT_EQ(recorder.messages.size(), 2u);
    EXPECT_EQ(recorder.messages[0].buttons, platform::MsgButtons::YesNo);
    EXPECT_EQ(recorder.messages[0].type, platform::MsgType::Confirmation);
    // The box counts as 200 wide with a margin of 20: on a screen 800 wide, the wanted 790 becomes
    // 580.
    EXPECT_EQ(recorder.messages[0].topLeft, QPoint(screen.width() - 200 - 20, 20));
    EXPECT_FALSE(recorder.messages[1].topLeft.has_value());
}

TEST_F(MessagesTest, ErrorMsgIsACentredErrorWithOk) {
    ErrorMsg("kaputt");
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].text, "kaputt");
    EXPECT_EQ(recorder.messages[0].type, platform::MsgType::Error);
    EXPECT_EQ(recorder.messages[0].buttons, platform::MsgButtons::Ok);
    EXPECT_FALSE(recorder.messages[0].topLeft.has_value());
}

// An exception that leaves an event handler is shown, not swallowed and not fatal.
TEST_F(MessagesTest, GeneralErrorReportShowsWhatLeftAnEventHandler) {
    ASSERT_NE(dynamic_cast<platform::SuiteApplication*>(QApplication::instance()), nullptr);
    QMenu menu;
    THistoryList list(THistoryVariant::Dorrith());
    list.append(QStringList{"a"});
    list.SetMenu(&menu);
    list.OnSelect = [](QObject*, const QString&) {};
    // The entry's text is replaced after SetMenu, so the list meets a shortcut letter it did not
    // assign; the report must quote that Z.
    menu.actions().front()->setText("&Z a");
    // The menu entry is chosen through an event, as a user's click is.
    class Chooser : public QObject {
    public:
        explicit Chooser(QAction* action) : action_(action) {}
        bool event(QEvent* e) override {
            if (e->type() != QEvent::User) return QObject::event(e);
            action_->trigger();
            return true;
        }

    private:
        QAction* action_;
    } chooser(menu.actions().front());
    QEvent click(QEvent::User);
    // sendEvent returns after the event is handled, so the report can be checked at once.
    QApplication::sendEvent(&chooser, &click);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].type, platform::MsgType::Error);
    EXPECT_TRUE(recorder.messages[0].text.contains("'Z'"))
        << recorder.messages[0].text.toStdString();
}

}  // namespace
}  // namespace common
