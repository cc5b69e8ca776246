/*
 * Checks MatchesMask on pairs of strings, then FindFiles on a scratch folder filled with files,
 * links and a subfolder. FindFiles takes a folder and a mask in one path and gives back bare
 * names, and a search that finds nothing gives an empty list, not an error.
 */
#include "platform/dir_search.h"

#include "platform/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace platform {
namespace {

TEST(MatchesMask, StarsAndQuestionMarksAgainstTheSpelling) {
    struct Case {
        const char* name;
        const char* mask;
        bool match;
    };
    // The long row of a's ends in b where the mask wants c, so a matcher that tries every split
    // between the stars would go through a huge number of them before giving up.
    for (const Case& c : {
             Case{"brief.ps", "*.ps", true},
             Case{"brief.PS", "*.ps", false},  // the file system's spelling counts
             Case{"brief.eps", "*.ps", false},
             Case{"a.ps", "?.ps", true},
             Case{"ab.ps", "?.ps", false},
             Case{"README", "*.*", true},  // "*.*" names every file
             Case{"README", "READ*.*", true},
             Case{"README", "*.txt", false},
             Case{"x.tar.gz", "*.gz", true},
             Case{"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*c", false},
             Case{"abc", "abc", true},
             Case{"abc", "*", true},
             // "*." names the files without an extension.
             Case{"noext", "*.", true},
             Case{"a.txt", "*.", false},
             Case{"trailing.", "*.", true},
             Case{"Makefile", "M*.", true},
             Case{"notes", "M*.", false},
         })
        EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

TEST(FindFiles, ListsPlainFilesSortedByName) {
    const platform::testing::ScratchDir scratch;
    const std::filesystem::path& dir = scratch.path();
    for (const char* name : {"b.ps", "a.ps", "C.ps", ".hidden.ps", "c.txt", "brief"})
        std::ofstream(dir / name) << "x";
    std::filesystem::create_directory(dir / "sub.ps");
    std::filesystem::create_symlink(dir / "a.ps", dir / "link.ps");
    std::filesystem::create_symlink(dir / "gone", dir / "dangling.ps");

    // C.ps comes first because upper case letters have lower byte values. The hidden file, the
    // folder sub.ps and the dangling link are left out although their names end in .ps; link.ps
    // leads to a plain file and stays.
    EXPECT_EQ(FindFiles((dir / "*.ps").string()),
              (std::vector<std::string>{"C.ps", "a.ps", "b.ps", "link.ps"}));
    EXPECT_EQ(FindFiles((dir / "*.*").string()),
              (std::vector<std::string>{"C.ps", "a.ps", "b.ps", "brief", "c.txt", "link.ps"}));
    EXPECT_EQ(FindFiles((dir / "brief").string()), (std::vector<std::string>{"brief"}));
    EXPECT_TRUE(FindFiles((dir / "none*").string()).empty());
    EXPECT_TRUE(FindFiles((dir / "missing" / "*.ps").string()).empty());
    // A path that ends in a slash leaves no mask, and that matches nothing.
    EXPECT_TRUE(FindFiles(dir.string() + "/").empty());

    const auto cwd = std::filesystem::current_path();
    // A mask without a folder searches the working folder, which belongs to the whole process and
    // so is put back below.
    std::filesystem::current_path(dir);
    EXPECT_EQ(FindFiles("?.ps"), (std::vector<std::string>{"C.ps", "a.ps", "b.ps"}));
    std::filesystem::current_path(cwd);
}

}  // namespace
}  // namespace platform
