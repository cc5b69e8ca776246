#include "platform/special_folder.h"

#include "platform/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace platform {
namespace {

using platform::testing::ScratchDir;

TEST(SpecialFolder, GivesTheDocumentsFolderAndMakesItWhenMissing) {
    // A home of its own, so that the folder is surely missing and nothing real is touched.
    ScratchDir home;
    const char* oldHome = std::getenv("HOME");
    const std::string saved = oldHome ? oldHome : "";
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() / ".config").c_str(), 1);
    const std::string docs = DocumentsFolder();
    const std::string desktop = SpecialFolderPath(0x0010);
    const std::string none = SpecialFolderPath(0x7FFF);
    if (oldHome) setenv("HOME", saved.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(docs, (home.path() / "Documents").string());
    EXPECT_TRUE(std::filesystem::is_directory(docs)) << docs;
    EXPECT_EQ(desktop, (home.path() / "Desktop").string());
    EXPECT_EQ(none, "");
}

}  // namespace
}  // namespace platform
