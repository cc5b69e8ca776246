#include "platform/testing/recording_answerer.h"

#include <utility>

namespace platform::testing {
namespace {

template <typename T>
T TakeFront(std::deque<T>& queue, const T& fallback) {
    if (queue.empty()) return fallback;
    // A copy, not a move: g++ 12 misreads a moved std::optional<QString> as uninitialised
    // (-Wmaybe-uninitialized at -O2), and a test's queue of answers is tiny.
    const T answer = queue.front();  // NOLINT(performance-unnecessary-copy-initialization)
    queue.pop_front();
    return answer;  // NOLINT(performance-no-automatic-move): the copy above is on purpose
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
