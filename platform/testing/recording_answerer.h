// A dialog answerer for tests: records every request and answers from scripted queues, so
// that a window's handlers can be driven without a dialog ever being shown.
#pragma once

#include "platform/dialogs.h"

#include <deque>
#include <vector>

namespace platform::testing {

class RecordingAnswerer : public DialogAnswerer {
public:
    // What was asked, in order.
    std::vector<MessageRequest> messages;
    std::vector<InputRequest> inputRequests;
    std::vector<FileRequest> fileRequests;
    std::vector<FontRequest> fontRequests;
    std::vector<PrinterSetupRequest> setupRequests;

    // The answers, taken from the front; an empty queue answers Ok, cancel or "no file".
    std::deque<MsgResult> messageAnswers;
    std::deque<std::optional<QString>> inputs;
    std::deque<QStringList> openAnswers;
    std::deque<std::optional<QString>> saveAnswers;
    // A font dialog or set-up left without an answer is cancelled.
    std::deque<std::optional<QFont>> fontAnswers;
    std::deque<std::optional<PrinterSetup>> setupAnswers;

    MsgResult message(const MessageRequest& request) override;
    std::optional<QString> input(const InputRequest& request) override;
    QStringList openFiles(const FileRequest& request) override;
    std::optional<QString> saveFile(const FileRequest& request) override;
    std::optional<QFont> font(const FontRequest& request) override;
    std::optional<QColor> color(const QColor&, QWidget*) override { return std::nullopt; }
    std::optional<PrinterSetup> printerSetup(const PrinterSetupRequest& request) override;

    // The texts of the recorded messages.
    QStringList messageTexts() const;
};

// Installs a RecordingAnswerer for the lifetime of a test fixture.
class ScopedRecordingAnswerer : public RecordingAnswerer {
public:
    ScopedRecordingAnswerer() : scope_(*this) {}

private:
    ScopedAnswerer scope_;
};

}  // namespace platform::testing
