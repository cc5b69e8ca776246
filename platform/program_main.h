// What every program's main does around its own work: broken pipes come back as errors, the
// program's start-up (such as its number format) runs first, then either its run without a
// window or the suite's application object, named, with the program's icon and language, and
// its windows.
#pragma once

#include "platform/language.h"

#include <QString>

#include <functional>
#include <optional>

namespace platform {

struct ProgramMain {
    QString id;    // "dorrith": the executable's usual name, that of its icon
    QString name;  // "Dorrith": the application's name
    // The language of Qt's own dialogs; none: `windows` sets up the look itself, once it
    // knows the language (SetUpDesktopLook).
    std::optional<Language> language;
    std::function<void()> startUp;  // first of all, in both ways of running; may be empty
    // The run without a window: its exit status, or none when the call asks for the windows.
    // It makes the application object it needs itself. May be empty (windows only).
    std::function<std::optional<int>(int& argc, char** argv)> batch;
    // Makes the windows and runs the event loop (QApplication::exec()); its exit status.
    std::function<int()> windows;
};

int RunProgram(int& argc, char** argv, const ProgramMain& program);

}  // namespace platform
