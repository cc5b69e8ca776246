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

}  // namespace platform
