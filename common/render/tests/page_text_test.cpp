// The text device's output read back: characters, their boxes in points, the escapes.
#include "common/render/page_text.h"

#include <gtest/gtest.h>

#include <string>

namespace common::render {
namespace {

std::string Page(const std::string& body) {
    return "<page>\n" + body + "</page>\n";
}

std::string Char(const std::string& bbox, const std::string& c) {
    return "<char bbox=\"" + bbox + "\" c=\"" + c + "\"/>\n";
}

std::string Span(const std::string& size, const std::string& chars) {
    return "<span bbox=\"0 0 0 0\" font=\"Times-Roman\" size=\"" + size + "\">\n" + chars +
           "</span>\n";
}

// What a character's text reads as: the device escapes markup and writes other characters
// by their code; a document can put any of them in its strings.
TEST(PageText, CharacterTexts) {
    struct Case {
        std::string c;
        std::u32string codes;
    };
    for (const Case& test : std::vector<Case>{
             {"a", U"a"},
             {"&lt;", U"<"},
             {"&gt;", U">"},
             {"&amp;", U"&"},
             {"&quot;", U"\""},
             {"&apos;", U"'"},
             {"&#xe9;", U"\u00e9"},
             {"&#x2019;", U"\u2019"},
             {"&#x1F600;", U"\U0001F600"},
             {"&#65;", U"A"},
             {"fi", U"fi"},              // a ligature: two characters
             {"&#x0;", U""},             // a glyph the font maps to no character
             {"&bogus;", U"&bogus;"},    // not the device's: kept as it stands
             {"&#xD800;", U"&#xD800;"},  // no character
             {"&amp;lt;", U"&lt;"},      // escaped once only
             {"\xc3\xa9", U"\u00e9"},    // UTF-8 as it stands
             {"\xe9", U"\u00e9"},        // a byte that is no UTF-8: Windows-1252
             {"\x80", U"\u20ac"},
         }) {
        const std::vector<PageText> pages =
            ParsePageText(Page(Span("10", Char("720 7200 820 7200", test.c))));
        ASSERT_EQ(pages.size(), 1u) << test.c;
        std::u32string codes;
        for (const PageChar& c : pages[0].chars) codes.push_back(c.code);
        EXPECT_EQ(codes, test.codes) << test.c;
    }
}

// Boxes in points from the page's top left: the device's dots at 720 dpi divided by ten,
// from the font size's ascent above the baseline to its descent below.
TEST(PageText, BoxesInPoints) {
    const std::vector<PageText> pages = ParsePageText(
        Page(Span("20.0000", Char("1000 1420 1144 1420", "H") + Char("1144 1420 1244 1420", "x"))) +
        Page(Span("10", Char("720 841 900 841", "fi"))));
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(pages[0].chars.size(), 2u);
    const TextBox& h = pages[0].chars[0].box;
    EXPECT_DOUBLE_EQ(h.left, 100);
    EXPECT_DOUBLE_EQ(h.right, 114.4);
    EXPECT_DOUBLE_EQ(h.top, 142 - 20 * kAscent);
    EXPECT_DOUBLE_EQ(h.bottom, 142 + 20 * kDescent);
    EXPECT_DOUBLE_EQ(pages[0].chars[1].box.left, 114.4);
    EXPECT_DOUBLE_EQ(pages[0].chars[0].size, 20);
    // A ligature shares its advance.
    ASSERT_EQ(pages[1].chars.size(), 2u);
    EXPECT_DOUBLE_EQ(pages[1].chars[0].box.left, 72);
    EXPECT_DOUBLE_EQ(pages[1].chars[0].box.right, 81);
    EXPECT_DOUBLE_EQ(pages[1].chars[1].box.right, 90);
    // At another resolution.
    const std::vector<PageText> at72 =
        ParsePageText(Page(Span("10", Char("100 142 114 142", "H"))), 72);
    EXPECT_DOUBLE_EQ(at72[0].chars[0].box.left, 100);
    EXPECT_DOUBLE_EQ(at72[0].chars[0].box.right, 114);
}

// Text turned a quarter (the baseline runs up the page): the box stands upright, the glyphs'
// tops to the left.
TEST(PageText, TurnedText) {
    const std::vector<PageText> pages =
        ParsePageText(Page(Span("10", Char("3000 4420 3000 4320", "r"))));
    ASSERT_EQ(pages[0].chars.size(), 1u);
    const TextBox& box = pages[0].chars[0].box;
    EXPECT_DOUBLE_EQ(box.top, 432);
    EXPECT_DOUBLE_EQ(box.bottom, 442);
    EXPECT_DOUBLE_EQ(box.left, 300 - 10 * kAscent);
    EXPECT_DOUBLE_EQ(box.right, 300 + 10 * kDescent);
}

// What is not the device's well formed output is passed over, never misread.
TEST(PageText, DamagedOutput) {
    struct Case {
        const char* what;
        std::string output;
        std::size_t pages;
        std::size_t chars;  // on the first page
    };
    for (const Case& test : std::vector<Case>{
             {"empty page", "<page>\n</page>\n", 1, 0},
             {"page not finished",
              Page(Span("10", Char("0 0 10 0", "a"))) + "<page>\n" + Char("0 0 10 0", "b"), 1, 1},
             {"char outside a page", Char("0 0 10 0", "a") + Page(""), 1, 0},
             {"bbox missing", Page("<char c=\"a\"/>\n"), 1, 0},
             {"bbox short", Page(Char("1 2 3", "a")), 1, 0},
             {"bbox not numbers", Page(Char("a b c d", "a")), 1, 0},
             {"c empty", Page(Char("0 0 10 0", "")), 1, 0},
             {"no size: ten points", Page("<span bbox=\"0 0 0 0\">\n" + Char("0 0 10 0", "a")), 1,
              1},
             {"tag cut off", "<page>\n<char bbox=\"0 0 10 0\" c=\"a\"", 0, 0},
             {"attribute in another's value",
              Page("<char x=\"c=&quot;z&quot;\" bbox=\"0 0 10 0\" c=\"a\"/>\n"), 1, 1},
         }) {
        const std::vector<PageText> pages = ParsePageText(test.output);
        ASSERT_EQ(pages.size(), test.pages) << test.what;
        if (test.pages > 0) {
            EXPECT_EQ(pages[0].chars.size(), test.chars) << test.what;
        }
    }
    const std::vector<PageText> noSize =
        ParsePageText(Page("<span bbox=\"0 0 0 0\">\n" + Char("0 1000 100 1000", "a")));
    EXPECT_DOUBLE_EQ(noSize[0].chars[0].size, 10);
}

// A stream cut anywhere gives its pages whole, in order.
TEST(PageText, SplitterGivesWholePages) {
    const std::string one = Page(Span("10", Char("0 0 10 0", "a")));
    const std::string two = Page(Span("10", Char("0 0 10 0", "&lt;/page&gt;")));
    const std::string stream = one + two + "<page>\n";
    for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{7}, stream.size()}) {
        PageTextSplitter splitter;
        std::vector<std::string> pages;
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            splitter.Feed(std::string_view(stream).substr(at, piece));
            std::string page;
            while (splitter.Next(page)) pages.push_back(page);
        }
        ASSERT_EQ(pages.size(), 2u) << piece;
        EXPECT_EQ(pages[0], one.substr(0, one.size() - 1)) << piece;
        EXPECT_EQ(ParsePageText(pages[1])[0].chars.size(), 7u) << piece;
    }
}

}  // namespace
}  // namespace common::render
