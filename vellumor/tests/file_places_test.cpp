/*
 * Tests the memory of where each document was last viewed (page, zoom and rotation, keyed by file
 * path) at three levels. First comes the bounded list in memory, then its form as text lines,
 * written by Lines and read back by FromLines, and last the file on disk that RememberPlace and
 * RecallPlace share. The order of the lines carries meaning throughout: the newest place comes
 * first, and it decides both what is dropped and which duplicate counts.
 */
#include "vellumor/file_places.h"

#include "platform/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vellumor {
namespace {

TEST(FilePlaces, TheMostRecentFirstAndTheOldestDroppedBeyondTheCapacity) {
    FilePlaces places(3);
    places.Put("/a.ps", {4, "", 0});
    places.Put("/b.ps", {7, "fit-width", 90});
    places.Put("/c.ps", {1, "", 0});
    places.Put("/a.ps", {5, "", 0});  // again: first, with its new page
    // The order goes from a, c, b to d, a, c. Had the second Put of a only changed its page, a
    // would be dropped here instead of b.
    places.Put("/d.ps", {2, "", 0});  // b is the least recent now
    EXPECT_EQ(places.Size(), 3U);
    EXPECT_FALSE(places.Find("/b.ps"));
    EXPECT_EQ(places.Find("/a.ps"), (FilePlace{5, "", 0}));
    const std::vector<std::string> lines = places.Lines();
    ASSERT_EQ(lines.size(), 4U);  // a comment and three places
    EXPECT_NE(lines[1].find("/d.ps"), std::string::npos);
    EXPECT_NE(lines[3].find("/c.ps"), std::string::npos);
}

TEST(FilePlaces, AnyNameAndZoomComeBackAsTheyWere) {
    FilePlaces places;
    // The names hold what the line format itself uses: a tab between fields, a newline between
    // lines and the percent sign of an escape. The lone \xe9 is not valid UTF-8, so names must
    // survive as plain bytes.
    const std::vector<std::pair<std::string, FilePlace>> cases = {
        {"/home/u/report.ps", {12, "", 0}},
        {"/home/u/with\ttab\nand newline.ps", {3, "150%", 180}},
        {"/home/u/100% sure.ps", {1, "a\tb%", -90}},
        {"/home/u/sp\xc3\xa4t \xe9.ps", {2, "", 270}},
    };
    for (const auto& [file, place] : cases) places.Put(file, place);
    const FilePlaces back = FilePlaces::FromLines(places.Lines());
    EXPECT_EQ(back.Size(), cases.size());
    for (const auto& [file, place] : cases) EXPECT_EQ(back.Find(file), place) << file;
}

TEST(FilePlaces, LinesThatDoNotReadAsPlacesAreLeftOut) {
    // The fields are page, rotation, zoom and file, set apart by tabs, so rotation and zoom stand
    // the other way round than in FilePlace. An empty zoom is valid, an empty rotation is not.
    const std::vector<std::string> lines = {
        "# a comment",
        "",
        "4\t0\t\t/good.ps",
        "garbage",
        "x\t0\t\t/page-not-a-number.ps",
        "0\t0\t\t/page-zero.ps",
        "3\t0\t\trelative.ps",
        "3\t0\t%G1\t/bad-escape.ps",
        "3\t0\t\t/cut-escape%4",
        "3\t\t\t/no-rotation.ps",
        "9\t0\t\t/good.ps",  // named twice: the first counts
        std::string("2\t0\t\t/") + std::string(9000, 'n'),
        "6\t90\tz\t/also-good.ps",
    };
    const FilePlaces places = FilePlaces::FromLines(lines);
    EXPECT_EQ(places.Size(), 2U);
    EXPECT_EQ(places.Find("/good.ps"), (FilePlace{4, "", 0}));
    EXPECT_EQ(places.Find("/also-good.ps"), (FilePlace{6, "z", 90}));
}

// Through the file: remembered across reads, a corrupt file started anew, at most the
// capacity kept.
TEST(FilePlaces, TheFileKeepsTheLastFewHundred) {
    platform::testing::ScratchDir dir;
    const std::string file = PlacesFileBeside(dir.File("config/vellumor.ini"));
    EXPECT_EQ(file, dir.File("config/vellumor-places.txt"));
    EXPECT_FALSE(RecallPlace(file, "/a.ps"));  // no file yet (not even its folder)
    // Creates the missing folder along with the file.
    RememberPlace(file, "/a.ps", {3, "", 0});
    RememberPlace(file, "/b.ps", {8, "", 90});
    EXPECT_EQ(RecallPlace(file, "/a.ps"), (FilePlace{3, "", 0}));
    EXPECT_EQ(RecallPlace(file, "/b.ps"), (FilePlace{8, "", 90}));

    // The length is given because the text begins with a zero byte, where a plain C string would
    // end. The temporary stream closes with this statement, so the bytes are on disk before the
    // next read.
    std::ofstream(file, std::ios::binary) << std::string("\x00\xff\x01garbage\n\n\n", 12);
    EXPECT_FALSE(RecallPlace(file, "/a.ps"));
    RememberPlace(file, "/c.ps", {2, "", 0});
    EXPECT_EQ(RecallPlace(file, "/c.ps"), (FilePlace{2, "", 0}));

    for (int i = 0; i < 320; ++i)
        RememberPlace(file, "/many/" + std::to_string(i) + ".ps", {i + 1, "", 0});
    EXPECT_FALSE(RecallPlace(file, "/c.ps"));
    EXPECT_FALSE(RecallPlace(file, "/many/19.ps"));
    // With 300 places kept of the 320 just added, numbers 20 to 319 remain, and number 20 was
    // stored with page 21.
    EXPECT_EQ(RecallPlace(file, "/many/20.ps"), (FilePlace{21, "", 0}));
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    // One comment line and 300 places, each ended by a newline.
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 301);
}

}  // namespace
}  // namespace vellumor
