// The application object of every program: exceptions that leave an event handler reach
// one place that shows them in an error box, so nothing is swallowed silently.
#pragma once

#include <QApplication>

#include <exception>

namespace platform {

class SuiteApplication : public QApplication {
public:
    SuiteApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows `error` in an error box through the dialog answerer (the general error report).
    static void ReportError(const std::exception& error);
};

// Wraps an event handler for a signal connection. Qt's signal emission must not be unwound by
// an exception, so one that leaves the handler is shown by the general error report here;
// events that are not signals reach it through SuiteApplication::notify.
template <typename Handler>
auto Guarded(Handler handler) {
    return [handler = std::move(handler)]() {
        try {
            handler();
        } catch (const std::exception& error) {
            SuiteApplication::ReportError(error);
        }
    };
}

}  // namespace platform
