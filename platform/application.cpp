/*
 * Runs Qt's event delivery inside a try block and turns an exception that escapes it into an error
 * box, so the event loop goes on afterwards.
 */
#include "platform/application.h"

#include "platform/dialogs.h"
#include "platform/language.h"

namespace platform {

SuiteApplication::SuiteApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool SuiteApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ReportError(error);
    } catch (...) {
        ReportError(std::runtime_error(ProgramLanguage() == Language::German ? "unbekannter Fehler"
                                                                             : "unknown error"));
    }
    // The handler was cut short, so the event counts as not handled.
    return false;
}

void SuiteApplication::ReportError(const std::exception& error) {
    MessageRequest request;
    request.text = QString::fromUtf8(error.what());
    request.type = MsgType::Error;
    request.parent = QApplication::activeWindow();
    Dialogs().message(request);
}

}  // namespace platform
