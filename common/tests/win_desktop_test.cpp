#include "common/core/win_desktop.h"

#include <gtest/gtest.h>

#include "platform/testing/scratch_dir.h"

#include <cstdlib>
#include <filesystem>

namespace common {
namespace {

using platform::testing::ScratchDir;

TEST(ClampToScreen, MovesOnlyWhatReachesPastAnEdge) {
    int x = 900, y = 100;
    ClampToScreen(1024, 768, x, y, 200, 150);
    EXPECT_EQ(x, 804);
    EXPECT_EQ(y, 100);
    x = 10, y = 700;
    ClampToScreen(1024, 768, x, y, 200, 150);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 598);
    x = -50, y = -5;
    ClampToScreen(1024, 768, x, y, 200, 150);
    EXPECT_EQ(x, -50);
    EXPECT_EQ(y, -5);
    x = 824, y = 618;  // touching the edges still fits
    ClampToScreen(1024, 768, x, y, 200, 150);
    EXPECT_EQ(x, 824);
    EXPECT_EQ(y, 618);
}

TEST(GetSpecialFolder, GivesTheDocumentsFolderAndMakesItWhenMissing) {
    // A home of its own, so that the folder is surely missing and nothing real is touched.
    ScratchDir home;
    const char* oldHome = std::getenv("HOME");
    const std::string saved = oldHome ? oldHome : "";
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() / ".config").c_str(), 1);
    const std::string docs = GetSpecialFolder(CSIDL_PERSONAL);
    const std::string desktop = GetSpecialFolder(0x0010);
    if (oldHome) setenv("HOME", saved.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(docs, (home.path() / "Documents").string());
    EXPECT_TRUE(std::filesystem::is_directory(docs)) << docs;
    EXPECT_EQ(desktop, (home.path() / "Desktop").string());
    EXPECT_EQ(GetSpecialFolder(0x7FFF), "");
}

}  // namespace
}  // namespace common
