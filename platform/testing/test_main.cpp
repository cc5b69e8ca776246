// The main of every test binary without widgets: the start-up that every program makes
// (broken pipes come back as errors), then the tests.
#include "platform/process.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    platform::IgnoreBrokenPipes();
    // Qt makes a runtime folder in the temporary folder when none is set, and leaves it there.
    setenv("XDG_RUNTIME_DIR", SUITE_TEST_RUNTIME_DIR, 0);
    return RUN_ALL_TESTS();
}
