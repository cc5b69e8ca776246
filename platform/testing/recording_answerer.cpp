#include "platform/testing/recording_answerer.h"

namespace platform::testing {
namespace {

template <typename T>
T TakeFront(std::deque<T>& queue, const T& fallback) {
    if (queue.empty()) return fallback;
    const T answer = queue.front();
    queue.pop_front();
    return answer;
}

}  // namespace

MsgResult RecordingAnswerer::message(const MessageRequest& request) {
    messages.push_back(request);
    return TakeFront(messageAnswers, MsgResult::Ok);
}

std::optional<QString> RecordingAnswerer::input(const InputRequest& request) {
    inputRequests.push_back(request);
    return TakeFront(inputs, std::optional<QString>());
}

std::optional<QFont> RecordingAnswerer::font(const FontRequest& request) {
    fontRequests.push_back(request);
    return TakeFront(fontAnswers, std::optional<QFont>());
}

std::optional<PrinterSetup> RecordingAnswerer::printerSetup(const PrinterSetupRequest& request) {
    setupRequests.push_back(request);
    return TakeFront(setupAnswers, std::optional<PrinterSetup>());
}

QStringList RecordingAnswerer::openFiles(const FileRequest& request) {
    fileRequests.push_back(request);
    return TakeFront(openAnswers, QStringList());
}

std::optional<QString> RecordingAnswerer::saveFile(const FileRequest& request) {
    fileRequests.push_back(request);
    return TakeFront(saveAnswers, std::optional<QString>());
}

QStringList RecordingAnswerer::messageTexts() const {
    QStringList texts;
    for (const MessageRequest& m : messages) texts << m.text;
    return texts;
}

}  // namespace platform::testing
