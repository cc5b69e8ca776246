// The main of every test binary without widgets: the start-up that every program makes
// (broken pipes come back as errors), then the tests.
#include "platform/process.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    platform::IgnoreBrokenPipes();
    return RUN_ALL_TESTS();
}
