// The main of every test binary that needs widgets: one application object of the suite's
// own for the whole run, so that exceptions leaving event handlers reach the general error
// report as they do in the programs.
#include "platform/application.h"
#include "platform/process.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Under LeakSanitizer: fontconfig keeps a cache of its own, allocated when Qt first lays out
// text, until the process ends, and so does libdbus, which Qt's X11 platform opens (tests
// under a real X server); only those libraries' allocations are let through.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name LeakSanitizer looks for.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    platform::IgnoreBrokenPipes();
    // Qt makes a runtime folder in the temporary folder when none is set, and leaves it there.
    setenv("XDG_RUNTIME_DIR", SUITE_TEST_RUNTIME_DIR, 0);
    // Offscreen unless asked otherwise: the tests run without a display, also when ctest
    // lists them.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::SuiteApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
