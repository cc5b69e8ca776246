#include "vellumor/page_labels.h"

#include "common/postscript/page_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellumor {
namespace {

// Front matter in roman numbers, then arabic from 1, a label twice, one with blanks.
const std::vector<std::string> kLabels = {"i", "ii",  "iii", "iv", "1",         "2",
                                          "3", "A-1", "A-1", "8",  "chapter 2", "12"};
constexpr int kCount = 12;

TEST(PageLabels, CounterShowsALabelOnlyWhenItIsNotTheNumber) {
    struct Case {
        int page;
        std::string shown;
    };
    for (const Case& c : std::vector<Case>{{1, "i"},
                                           {4, "iv"},
                                           {5, "1"},
                                           {10, "8"},
                                           {11, "chapter 2"},
                                           {12, ""},
                                           {0, ""},
                                           {13, ""}}) {
        EXPECT_EQ(ShownLabel(kLabels, c.page), c.shown) << c.page;
    }
    EXPECT_EQ(ShownLabel({"", " 2 "}, 1), "");
    EXPECT_EQ(ShownLabel({"", " 2 "}, 2), "");
}

TEST(PageLabels, TypedTextGoesToTheLabelledPageOrTheNumber) {
    struct Case {
        const char* typed;
        int current;
        int page;
    };
    for (const Case& c :
         std::vector<Case>{{"iv", 1, 4},
                           {" iv ", 1, 4},
                           {"IV", 1, 4},    // no exact label: either case
                           {"(iv)", 1, 4},  // as a PostScript string
                           {"1", 1, 5},     // the label 1, not the first page
                           {"#1", 7, 1},    // the first page, whatever the labels
                           {"# 12", 1, 12},
                           {"#13", 1, 0},
                           {"12", 1, 12},  // a label that is its own number
                           {"9", 1, 9},    // no label 9: the ninth page
                           {"8", 1, 10},   // the label wins over the number
                           {"13", 1, 0},   // neither
                           {"A-1", 1, 8},  // twice: the next one after the page shown
                           {"A-1", 8, 9},
                           {"A-1", 9, 8},  // and around
                           {"chapter 2", 1, 11},
                           {"(chapter 2)", 1, 11},
                           {"iv (4 of 12)", 2, 4},  // the counter's own text
                           {"chapter 2 (11 of 12)", 2, 11},
                           {"3 of 12", 1, 3},  // the counter names the third page, not the label 3
                           {"", 3, 0},
                           {"v", 1, 0},
                           {"0", 1, 0},
                           {"-2", 1, 0}}) {
        EXPECT_EQ(PageAsked(kLabels, kCount, c.current, c.typed), c.page)
            << "\"" << c.typed << "\" on page " << c.current;
    }
}

TEST(PageLabels, WithoutLabelsTheNumberCounts) {
    const std::vector<std::string> none;
    EXPECT_EQ(PageAsked(none, 5, 1, "3"), 3);
    EXPECT_EQ(PageAsked(none, 5, 1, "3 of 5"), 3);
    EXPECT_EQ(PageAsked(none, 5, 1, "9"), 0);
    EXPECT_EQ(PageAsked(none, 5, 1, "two"), 0);
}

// The labels as the page index reads them from the structure comments.
TEST(PageLabels, LabelsFromTheIndex) {
    const std::string document =
        "%!PS-Adobe-3.0\n%%Pages: 4\n%%EndComments\n"
        "%%Page: (iv) 1\nshowpage\n"
        "%%Page: (chapter 1) 2\nshowpage\n"
        "%%Page: 3 3\nshowpage\n"
        "%%Page: xii 4\nshowpage\n%%EOF\n";
    const common::postscript::DocumentIndex index = common::postscript::IndexDocument(document);
    std::vector<std::string> labels;
    for (const auto& page : index.pages) labels.push_back(page.label);
    ASSERT_EQ(labels.size(), 4U);
    EXPECT_EQ(ShownLabel(labels, 1), "iv");
    EXPECT_EQ(ShownLabel(labels, 2), "chapter 1");
    EXPECT_EQ(ShownLabel(labels, 3), "");
    EXPECT_EQ(PageAsked(labels, 4, 1, "chapter 1"), 2);
    EXPECT_EQ(PageAsked(labels, 4, 1, "XII"), 4);
}

}  // namespace
}  // namespace vellumor
