/*
 * Carries out a ProgramMain step by step; the status returned comes from its batch or its windows
 * function.
 */
#include "platform/program_main.h"

#include "platform/application.h"
#include "platform/desktop_look.h"
#include "platform/process.h"

namespace platform {

int RunProgram(int& argc, char** argv, const ProgramMain& program) {
    IgnoreBrokenPipes();
    if (program.startUp) program.startUp();
    if (program.batch) {
        // A batch status of 0 also ends the run here, since the test is for a value.
        if (const std::optional<int> status = program.batch(argc, argv)) return *status;
    }
    SuiteApplication app(argc, argv);
    QApplication::setApplicationName(program.name);
    if (program.language) SetUpDesktopLook(program.id, *program.language);
    return program.windows();
}

}  // namespace platform
