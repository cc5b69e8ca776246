#include "lettrun/page_layout.h"

#include "lettrun/tests/fixed_canvas.h"
#include "platform/testing/scratch_dir.h"

#include <gtest/gtest.h>

namespace lettrun {
namespace {

using testing::DrawnText;
using testing::FixedCanvas;
using testing::NoProgress;

// The printable area and margins of the worked example: 20.0 x 28.7 cm, 2.0/1.5/1.0/1.5 cm,
// 10 pt, which gives x0 200, W 1700, T 150, B 2720.
LayoutOptions Example() {
    LayoutOptions o;
    o.name = "/home/ute/texte/brief.txt";
    o.date = "22.12.26";
    return o;
}

struct Printed {
    PrintStats stats;
    FixedCanvas canvas;
    std::vector<int> progress;
};

Printed PrintBytes(const std::string& bytes, const LayoutOptions& o, int charWidth = 20) {
    platform::testing::ScratchDir dir;
    const std::string file = dir.Write("t.txt", bytes);
    common::TBufFile f;
    EXPECT_TRUE(common::BufOpenRead(f, file));
    Printed p{{}, FixedCanvas(charWidth), {}};
    NoProgress progress;
    p.stats = PrintTextFile(f, o, p.canvas, progress);
    common::BufClose(f);
    p.progress = progress.values;
    return p;
}

std::string Lines(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += "Zeile " + std::to_string(i) + "\r\n";
    return s;
}

TEST(PageLayout, WorkedExampleGeometryAndLinesPerPage) {
    const PageGeometry g = ComputeGeometry(Example());
    EXPECT_EQ(g.x0, 200);
    EXPECT_EQ(g.width, 1700);
    EXPECT_EQ(g.top, 150);
    EXPECT_EQ(g.bottom, 2720);
    EXPECT_EQ(g.fontHeight, 35);
    EXPECT_EQ(g.lineAdvance, 35);
    EXPECT_EQ(g.headAdvance, 52);

    const Printed p = PrintBytes(Lines(145), Example());
    EXPECT_EQ(p.canvas.fontHeight, 35);
    EXPECT_EQ(p.stats.pages, 3);
    const std::vector<DrawnText> body = p.canvas.Body(200);
    ASSERT_EQ(body.size(), 145u);
    EXPECT_EQ(body[0].y, 202);
    EXPECT_EQ(body[71].page, 1);
    EXPECT_EQ(body[71].y, 202 + 71 * 35);
    EXPECT_EQ(body[72].page, 2);
    EXPECT_EQ(body[72].y, 202);
    EXPECT_EQ(body[72].text, "Zeile 73");
    EXPECT_EQ(body[144].page, 3);
    EXPECT_EQ(p.progress.back(), 100);
}

TEST(PageLayout, PaperFeedShiftsAlongTheFeedDirection) {
    const Margins m{2.0, 1.5, 1.0, 1.5};
    const Margins portrait = FeedCorrected(m, 0.5, 0);
    EXPECT_DOUBLE_EQ(portrait.top, 1.0);
    EXPECT_DOUBLE_EQ(portrait.bottom, 2.0);
    EXPECT_DOUBLE_EQ(portrait.left, 2.0);
    const Margins landscape = FeedCorrected(m, 0.5, 1);
    EXPECT_DOUBLE_EQ(landscape.right, 0.5);
    EXPECT_DOUBLE_EQ(landscape.left, 2.5);
    EXPECT_DOUBLE_EQ(landscape.top, 1.5);
}

TEST(PageLayout, TabsExpandToTheNextStop) {
    struct Case {
        std::string in;
        int width;
        TextCode code;
        std::string out;
    };
    const Case cases[] = {
        {"\tx", 8, TextCode::Windows1252, "        x"},
        {"ab\tc", 8, TextCode::Windows1252, "ab      c"},
        {"abcdefgh\tc", 8, TextCode::Windows1252, "abcdefgh        c"},
        {"a\t\tb", 4, TextCode::Windows1252, "a       b"},
        {"a\tb", 0, TextCode::Windows1252, "a b"},  // below 1 counts as 1
        {"a\tb", -3, TextCode::Windows1252, "a b"},
        {"\xC3\xA4\xC3\xB6\tx", 4, TextCode::Utf8, "\xC3\xA4\xC3\xB6  x"},  // two characters
        {"\xC3\xA4\xC3\xB6\tx", 4, TextCode::Windows1252, "\xC3\xA4\xC3\xB6    x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ExpandTabs(c.in, c.width, c.code), c.out);
    }
    LayoutOptions o = Example();
    o.tabWidth = 0;
    EXPECT_EQ(PrintBytes("\tx\n", o).canvas.Body(200).at(0).text, " x");
}

TEST(PageLayout, DosCharactersAreConvertedWhenAsked) {
    LayoutOptions o = Example();
    o.charset = kCharsetDos;
    EXPECT_EQ(PrintBytes("\x84\x15\n", o).canvas.Body(200).at(0).text, "\xE4\xA7");
    // Without it, 0x15 is a control character, shown as ^U.
    o.charset = kCharsetWindows;
    EXPECT_EQ(PrintBytes("\x84\x15\n", o).canvas.Body(200).at(0).text, "\x84^U");
}

TEST(PageLayout, FormFeedEndsItsPageAndTheNextTextBeginsTheNext) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::pair<int, std::string>> body;  // page, text
        int pages;
    };
    const Case cases[] = {
        {"text before a form feed stays", "abc\fdef", {{1, "abc"}, {2, "def"}}, 2},
        {"form feed between lines", "a\nb\fc\n", {{1, "a"}, {1, "b"}, {2, "c"}}, 2},
        {"form feed on a line of its own", "a\r\n\fb\r\n", {{1, "a"}, {2, "b"}}, 2},
        // As on a printer: the line end behind the form feed moves one line down.
        {"form feed, CR LF alone", "a\n\f\r\nb\n", {{1, "a"}, {2, ""}, {2, "b"}}, 2},
        {"final form feed", "a\nb\f", {{1, "a"}, {1, "b"}}, 1},
        {"final form feed and line ends", "a\f\r\n\n", {{1, "a"}}, 1},
        {"two form feeds: a page between", "a\f\fb", {{1, "a"}, {3, "b"}}, 3},
        {"blank lines behind a form feed go along",
         "a\f\n\nb",
         {{1, "a"}, {2, ""}, {2, ""}, {2, "b"}},
         2},
        {"a file that begins with a form feed", "\fa\n", {{2, "a"}}, 2},
        {"only a form feed", "\f", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Printed p = PrintBytes(c.bytes, Example());
        std::vector<std::pair<int, std::string>> got;
        for (const DrawnText& t : p.canvas.Body(200)) got.emplace_back(t.page, t.text);
        EXPECT_EQ(got, c.body);
        EXPECT_EQ(p.stats.pages, c.pages);
        // Every page begins at the top, below its head.
        int page = 0;
        for (const DrawnText& t : p.canvas.Body(200)) {
            if (t.page != page) {
                EXPECT_EQ(t.y, 202) << t.text;
            }
            page = t.page;
        }
    }
    // A long line ended by a form feed and broken into three pieces stays on its page; the
    // next line starts one new page, not three.
    std::string longLine;
    while (longLine.size() < 200) longLine += "wort ";
    const Printed p = PrintBytes("a\n" + longLine + "\fb\n", Example());
    const std::vector<DrawnText> body = p.canvas.Body(200);
    ASSERT_EQ(body.size(), 5u);
    EXPECT_EQ(body[3].page, 1);
    EXPECT_EQ(body[4].page, 2);
    EXPECT_EQ(body[4].y, 202);
    EXPECT_EQ(p.stats.pages, 2);
    // A form feed behind a full page: the page that follows is the next one, no blank page.
    const Printed full = PrintBytes(Lines(72) + "\f" + "b\n", Example());
    EXPECT_EQ(full.stats.pages, 2);
    EXPECT_EQ(full.canvas.Body(200).back().page, 2);
}

// Exactly one LF behind a CR belongs to it: CR LF LF is a line end and an empty line.
TEST(PageLayout, NoBlankLineIsLostAfterCrLf) {
    std::vector<std::string> texts;
    for (const DrawnText& t :
         PrintBytes("first\r\n\r\nsecond\r\n\nthird\r\n", Example()).canvas.Body(200))
        texts.push_back(t.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"first", "", "second", "", "third"}));
}

// The texts of the pieces of one line, with every piece inside the text width.
std::vector<std::string> Pieces(const Printed& p, int width, int charWidth = 20) {
    std::vector<std::string> out;
    for (const DrawnText& t : p.canvas.Body(200)) {
        out.push_back(t.text);
        if (t.text.find_first_not_of(' ') != std::string::npos) {
            EXPECT_LE(static_cast<int>(CountChars(t.text, TextCode::Utf8)) * charWidth, width)
                << t.text;
        }
    }
    return out;
}

TEST(PageLayout, LongLinesBreakAtBlanksAndKeepTheirIndent) {
    // 85 characters fit into W = 1700 at 20 a character.
    std::string words;
    for (int i = 0; i < 40; ++i) words += "wort" + std::to_string(i % 10) + " ";
    const Printed p = PrintBytes("    " + words + "\n", Example());
    const std::vector<std::string> pieces = Pieces(p, 1700);
    // 81 characters are left beside the indent: 13 words a piece.
    ASSERT_EQ(pieces.size(), 4u);
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::string& piece = pieces[i];
        EXPECT_EQ(piece.substr(0, 4), "    ");
        EXPECT_NE(piece[4], ' ');
        // Blanks at a break go; the last piece is the rest of the line as it stands.
        if (i + 1 < pieces.size()) {
            EXPECT_NE(piece.back(), ' ');
            joined += piece.substr(4) + " ";
        } else {
            joined += piece.substr(4);
        }
    }
    EXPECT_EQ(joined, words);
    // A line of blanks wider than the page is drawn unbroken.
    const std::string blanks(200, ' ');
    EXPECT_EQ(Pieces(PrintBytes(blanks + "\n", Example()), 1700), std::vector{blanks});
}

TEST(PageLayout, WordWiderThanThePageIsCutWithoutLoss) {
    struct Case {
        const char* name;
        std::string line;
        int charset;
    };
    std::string utf8Word;
    for (int i = 0; i < 100; ++i) utf8Word += "\xC3\xA4\xE2\x82\xAC\x80";  // ä € and one stray byte
    const Case cases[] = {
        {"plain word", std::string(200, 'x') + " tail", kCharsetWindows},
        {"word behind words", "aa bb " + std::string(300, 'y'), kCharsetWindows},
        {"utf-8 word", utf8Word, kCharsetUtf8},
        {"word and a wide gap", std::string(80, 'z') + std::string(30, ' ') + "q", kCharsetWindows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutOptions o = Example();
        o.charset = c.charset;
        const Printed p = PrintBytes(c.line + "\n", o);
        std::string joined;
        for (const std::string& piece : Pieces(p, 1700)) joined += piece;
        std::string expected = c.line;
        std::erase(expected, ' ');
        std::erase(joined, ' ');
        EXPECT_EQ(joined, expected);
    }
}

TEST(PageLayout, HugeLineEndsAndIsNotMeasuredOverAndOver) {
    std::string line;
    while (line.size() < 100000) line += "abcdefg ";
    line += std::string(100000, 'w');
    const Printed p = PrintBytes(line + "\nEnde", Example());
    const std::vector<DrawnText> body = p.canvas.Body(200);
    EXPECT_EQ(body.back().text, "Ende");
    std::size_t chars = 0;
    for (const DrawnText& t : body) chars += t.text.size();
    EXPECT_GE(chars, 100000u + 87500u + 4);
    // Far less than measuring the rest of the line for every piece would cost.
    EXPECT_LT(p.canvas.measured, 50'000'000);
}

// A line of 1 MiB, with blanks or without: every piece is measured about twice its own
// length, whatever is left of the line, and the progress is told again between the pieces,
// so the window's events keep their rhythm while one line is broken.
TEST(PageLayout, BreakingAHugeLineMeasuresOnlyWhatFitsAndLetsEventsRun) {
    std::string words;
    while (words.size() < (1u << 20)) words += "abcdefg ";
    const std::string word(1u << 20, 'x');
    for (const std::string* line : std::vector<const std::string*>{&words, &word}) {
        for (const int charset : {kCharsetWindows, kCharsetUtf8}) {
            SCOPED_TRACE(std::to_string(charset) + (line == &word ? " without blanks" : " words"));
            LayoutOptions o = Example();
            o.charset = charset;
            const Printed p = PrintBytes(*line + "\n", o);
            const std::size_t pieces = p.canvas.texts.size();
            EXPECT_GE(pieces, line->size() / 85);
            EXPECT_LE(p.canvas.measured, static_cast<int>(3 * line->size()));
            EXPECT_GE(p.progress.size(), pieces);
        }
    }
}

TEST(PageLayout, HeadLinesAndPageNumbers) {
    LayoutOptions o = Example();
    o.layout = 2;
    Printed p = PrintBytes(Lines(72 * 12), o);
    ASSERT_EQ(p.stats.pages, 12);
    const DrawnText& last = p.canvas.texts[p.canvas.texts.size() - 73];
    EXPECT_EQ(last.text, "-12-");
    EXPECT_EQ(last.page, 12);
    EXPECT_EQ(last.align, Align::Center);
    EXPECT_EQ(last.x, 200 + 850);
    EXPECT_EQ(last.y, 150);

    o.layout = 1;
    p = PrintBytes(Lines(72 * 3), o);
    std::vector<DrawnText> heads;
    for (const DrawnText& t : p.canvas.texts)
        if (t.y == 150) heads.push_back(t);
    ASSERT_EQ(heads.size(), 6u);
    EXPECT_EQ(heads[0].text, "***   /home/ute/texte/brief.txt - 22.12.26");
    EXPECT_EQ(heads[0].x, 200);
    EXPECT_EQ(heads[5].text, "Seite 3   ***");
    EXPECT_EQ(heads[5].align, Align::Right);
    EXPECT_EQ(heads[5].x, 1900);
    EXPECT_EQ(heads[5].page, 3);
    ASSERT_EQ(p.canvas.lines.size(), 3u);
    const testing::DrawnLine& rule = p.canvas.lines[2];
    EXPECT_EQ(rule.page, 3);
    EXPECT_EQ(rule.x1, 200);
    EXPECT_EQ(rule.x2, 1900);
    EXPECT_EQ(rule.y1, 150 + 35 + 2);
    EXPECT_EQ(rule.y2, rule.y1);
}

// However wide the characters, the file name of the head line gives way: the left part ends
// two blanks before the page number, and nothing runs past the right margin.
TEST(PageLayout, HeadLineNameIsShortenedToItsSpace) {
    for (const char* name :
         {"/home/ute/Dokumente/Korrespondenz/2026/Dezember/ein-recht-langer-dateiname.txt",
          "/home/ute/"
          "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"
          "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"
          "\xC3\xA4"
          "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"
          "\xC3\xA4"
          "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"
          ".txt"}) {
        for (int charWidth : {20, 28, 34, 48, 120}) {
            SCOPED_TRACE(std::to_string(charWidth) + " " + name);
            LayoutOptions o = Example();
            o.layout = 1;
            o.name = name;
            const Printed p = PrintBytes(Lines(12 * 72), o, charWidth);
            int heads = 0;
            for (std::size_t i = 0; i < p.canvas.texts.size(); ++i) {
                const DrawnText& right = p.canvas.texts[i];
                if (right.align != Align::Right) continue;
                ++heads;
                EXPECT_EQ(right.x, 1900);
                const int rightWidth =
                    static_cast<int>(CountChars(right.text, TextCode::Utf8)) * charWidth;
                ASSERT_LE(rightWidth, 1700);
                if (i == 0) continue;  // no room for the left part at all
                const DrawnText& left = p.canvas.texts[i - 1];
                if (left.page != right.page || left.y != right.y) continue;
                const int leftWidth =
                    static_cast<int>(CountChars(left.text, TextCode::Utf8)) * charWidth;
                EXPECT_LE(200 + leftWidth + 2 * charWidth, 1900 - rightWidth) << left.text;
                EXPECT_EQ(left.text.rfind("***   ", 0), 0u) << left.text;
                EXPECT_TRUE(left.text.ends_with(" - 22.12.26") || left.text == "***   22.12.26")
                    << left.text;
                // No character is cut in two.
                EXPECT_EQ(left.text.find("\xEF\xBF\xBD"), std::string::npos);
                for (std::size_t k = 0; k < left.text.size(); k += Utf8SequenceLength(left.text, k))
                    ASSERT_GT(Utf8SequenceLength(left.text, k), 0u) << left.text;
                if (charWidth == 20) {
                    EXPECT_NE(left.text.find(".txt - "), std::string::npos);
                }
            }
            EXPECT_EQ(heads, 12);
        }
    }
}

TEST(PageLayout, EmptyFilePrintsOnePageWithItsHead) {
    for (int layout : {0, 1, 2}) {
        SCOPED_TRACE(layout);
        LayoutOptions o = Example();
        o.layout = layout;
        const Printed p = PrintBytes("", o);
        EXPECT_EQ(p.stats.pages, 1);
        EXPECT_EQ(p.canvas.texts.size(), layout == 0 ? 1u : layout == 1 ? 3u : 2u);
        EXPECT_EQ(p.progress.back(), 100);
    }
}

TEST(PageLayout, EveryLineEndEndsALine) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        // NUL, CR alone and a missing final line end: nothing is dropped.
        {std::string("a\0b\rc\r\nd\n\ne", 11), {"a", "b", "c", "d", "", "e"}},
        // A final CR LF or LF ends the last line and adds none.
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\r", {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::vector<std::string> texts;
        for (const DrawnText& t : PrintBytes(c.bytes, Example()).canvas.Body(200))
            texts.push_back(t.text);
        EXPECT_EQ(texts, c.lines);
    }
}

TEST(PageLayout, NextWordTakesTheGapBehindTheWord) {
    const std::string s = "ab  cd\r\nef";
    std::size_t pos = 0;
    EXPECT_EQ(NextWord(s, pos), "ab  ");
    EXPECT_EQ(pos, 4u);
    EXPECT_EQ(NextWord(s, pos), "cd\r\n");
    EXPECT_EQ(NextWord(s, pos), "ef");
    EXPECT_EQ(NextWord(s, pos), "");
}

}  // namespace
}  // namespace lettrun
