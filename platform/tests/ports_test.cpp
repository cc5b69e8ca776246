#include "platform/ports.h"

#include <gtest/gtest.h>

#include <QStandardPaths>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class PortsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("ports_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    void WritePorts(const std::string& contents) { std::ofstream(dir_ / "ports.ini") << contents; }

    fs::path dir_;
};

TEST_F(PortsTest, MissingFileOrKeyGivesTheLineDevices) {
    for (int n = 1; n <= 4; ++n) {
        const platform::PortTarget t = platform::ResolvePort(n, dir_.string());
        EXPECT_FALSE(t.IsCommand());
        EXPECT_EQ(t.device, "/dev/lp" + std::to_string(n - 1));
    }
    WritePorts("[Ports]\nLPT2=/dev/usb/lp0\n");
    EXPECT_EQ(platform::ResolvePort(1, dir_.string()).device, "/dev/lp0");
    EXPECT_EQ(platform::ResolvePort(2, dir_.string()).device, "/dev/usb/lp0");
}

TEST_F(PortsTest, BarMakesACommandSplitWithoutAShell) {
    WritePorts("[ports]\nlpt3=|lp -d \"Laser Büro\" -o raw\nLPT4=|\n");
    const platform::PortTarget t = platform::ResolvePort(3, dir_.string());
    ASSERT_TRUE(t.IsCommand());
    EXPECT_EQ(t.argv, (std::vector<std::string>{"lp", "-d", "Laser Büro", "-o", "raw"}));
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
