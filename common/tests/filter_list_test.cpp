/*
 * Checks the translation between a bar-separated filter string and a list of name and pattern
 * entries, in both directions. Show flattens parsed entries into one bracketed string, so a table
 * of cases compares as plain text, and the last test feeds parsed entries back into the builder.
 */
#include "common/core/filter_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace common {
namespace {

using Entries = std::vector<FilterEntry>;

std::string Show(const Entries& entries) {
    std::string out;
    for (const FilterEntry& e : entries) out += "[" + e.name + "=" + e.pattern + "]";
    return out;
}

TEST(FilterList, ReadsEntries) {
    struct Case {
        std::string list;
        std::string entries;
    };
    // The bar after the last piece decides its role: "A|a|B" ends in a pattern without a name,
    // [=B], while "A|a|B|" ends in a name whose absent pattern becomes *.*. A pattern that is
    // empty between two bars stays empty, as in "||x".
    const Case cases[] = {
        {"", ""},
        {"Text|", "[Text=*.*]"},
        {"*.txt;*.doc", "[=*.txt;*.doc]"},
        {"Texte (*.txt)|*.txt|alle|*.*", "[Texte (*.txt)=*.txt][alle=*.*]"},
        {"A|a|B", "[A=a][=B]"},
        {"A|a|B|", "[A=a][B=*.*]"},
        {"|", "[=*.*]"},
        {"||x", "[=][=x]"},
    };
    for (const Case& c : cases) EXPECT_EQ(Show(ReadFilterList(c.list)), c.entries) << c.list;
}

TEST(FilterList, ReadsAtMostTheTableAndDropsTheRest) {
    std::string list;
    for (int i = 0; i < 20; ++i) list += "N" + std::to_string(i) + "|*." + std::to_string(i) + "|";
    const Entries entries = ReadFilterList(list);
    ASSERT_EQ(entries.size(), 14u);
    EXPECT_EQ(entries.front().name, "N0");
    EXPECT_EQ(entries.back().name, "N13");
    EXPECT_EQ(entries.back().pattern, "*.13");
    EXPECT_EQ(ReadFilterList(list, 3).size(), 3u);
}

TEST(FilterList, BuildsWithThePatternInTheDescription) {
    EXPECT_EQ(BuildFilterList({}), "");
    EXPECT_EQ(BuildFilterList({{"Text", "*.*"}}), "Text (*.*)|*.*");
    // A name that already carries a pattern in brackets gets no second one, even when it differs
    // from the entry's own: (*.TXT) stays beside *.md.
    EXPECT_EQ(BuildFilterList({{"Texte", "*.txt"}, {"Vorgabe (*.TXT)", "*.md"}}),
              "Texte (*.txt)|*.txt|Vorgabe (*.TXT)|*.md");
    EXPECT_EQ(BuildFilterList({{"", "x"}}), " (x)|x");
    // A description that already names its pattern comes back unchanged.
    const std::string list = "Vorgabe (*.TXT)|*.TXT|alle (*.*)|*.*";
    EXPECT_EQ(BuildFilterList(ReadFilterList(list)), list);
}

}  // namespace
}  // namespace common
