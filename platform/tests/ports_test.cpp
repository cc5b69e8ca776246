/*
 * Checks how a port number becomes a PortTarget through ports.ini in a given folder: a device
 * path, or a command with its arguments when the value starts with a bar. The fixture gives each
 * test a scratch folder of its own to hold that file.
 */
#include "platform/ports.h"

#include "platform/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <QStandardPaths>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class PortsTest : public ::testing::Test {
protected:
    void WritePorts(const std::string& contents) { scratch_.Write("ports.ini", contents); }

    platform::testing::ScratchDir scratch_;
    // Refers into scratch_, so it has to be declared after it: members are initialised in the
    // order of declaration.
    const fs::path& dir_ = scratch_.path();
};

TEST_F(PortsTest, MissingFileOrKeyGivesTheLineDevices) {
    for (int n = 1; n <= 4; ++n) {
        const platform::PortTarget t = platform::ResolvePort(n, dir_.string());
        EXPECT_FALSE(t.IsCommand());
        EXPECT_EQ(t.device, "/dev/lp" + std::to_string(n - 1));
    }
    WritePorts("[Ports]\nLPT2=/dev/usb/lp0\n");
    // LPT2 alone is set, so port 1 still falls back to its default, number minus one.
    EXPECT_EQ(platform::ResolvePort(1, dir_.string()).device, "/dev/lp0");
    EXPECT_EQ(platform::ResolvePort(2, dir_.string()).device, "/dev/usb/lp0");
}

TEST_F(PortsTest, BarMakesACommandSplitWithoutAShell) {
    WritePorts("[ports]\nlpt3=|lp -d \"Laser Büro\" -o raw\nLPT4=|\n");
    const platform::PortTarget t = platform::ResolvePort(3, dir_.string());
    ASSERT_TRUE(t.IsCommand());
    EXPECT_EQ(t.argv, (std::vector<std::string>{"lp", "-d", "Laser Büro", "-o", "raw"}));
    // A bar with nothing after it is still a command, but one with no program: argv[0] must not be
    // used without checking argv first.
    const platform::PortTarget empty = platform::ResolvePort(4, dir_.string());
    EXPECT_TRUE(empty.IsCommand());
    EXPECT_TRUE(empty.argv.empty());
}

TEST_F(PortsTest, DefaultFolderIsTheSuitesOwnUnderTheUsersConfiguration) {
    const std::string base =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString();
    EXPECT_EQ(platform::DefaultPortsDir(), base + "/print-suite");
}

}  // namespace
