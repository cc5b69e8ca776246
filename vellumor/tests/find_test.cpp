// Searching a document's text: lines and hits from positioned characters, the place of a hit
// on the shown image, the order of hits across pages, and the text the render processes take
// from documents of real producers.
#include "vellumor/find_navigator.h"
#include "vellumor/page_mapping.h"
#include "vellumor/text_finder.h"
#include "vellumor/text_search.h"

#include "common/postscript/page_index.h"
#include "test_support.h"
#include "vellumor/ghostscript.h"

#include "platform/testing/event_wait.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <map>

namespace vellumor {
namespace {

using common::render::PageChar;
using common::render::PageText;
using common::render::TextBox;

// A line of characters `advance` points wide each from `left` on, baseline `baseline`; a
// blank in `text` leaves a gap with no character (as a producer that moves between words).
void Place(PageText& page, const std::u32string& text, double left, double baseline,
           double size = 10, double advance = 6) {
    for (char32_t c : text) {
        if (c != U'_') {
            PageChar ch;
            ch.code = c == U'~' ? U' ' : c;
            ch.size = size;
            ch.box = {left, baseline - size * common::render::kAscent, left + advance,
                      baseline + size * common::render::kDescent};
            page.chars.push_back(ch);
        }
        left += advance;
    }
}

std::u32string Joined(const std::vector<TextLine>& lines) {
    std::u32string all;
    for (const TextLine& line : lines) all += line.text + U"|";
    return all;
}

// Lines by position, whatever the order of drawing; "_" is a gap a producer moved over,
// "~" a blank it drew.
TEST(TextSearch, LinesByPosition) {
    PageText page;
    Place(page, U"second~line", 72, 120);
    Place(page, U"first_words", 72, 100);
    Place(page, U"right", 300, 100.5);  // the same line, a dot lower
    Place(page, U"2", 138, 96, 6);      // a superscript after "words"
    EXPECT_EQ(Joined(LinesOf(page)), U"first words2 right|second line|");
}

TEST(TextSearch, Hits) {
    PageText page;
    Place(page, U"Foo_bar~~FOO", 72, 100);
    Place(page, U"foo", 72, 120);
    Place(page, U"Caf\u00c9 \u0394\u0399\u0391 \u0416", 72, 140);
    struct Case {
        std::string query;
        bool matchCase;
        std::size_t hits;
    };
    for (const Case& test : std::vector<Case>{
             {"foo", false, 3},
             {"foo", true, 1},
             {"FOO", true, 1},
             {"foo bar", false, 1},    // across the gap between two words
             {"foo   bar", false, 1},  // blanks in a run are one
             {"bar foo", false, 1},    // two drawn blanks are one too
             {"oo b", false, 1},
             {"foo foo", false, 0},                   // lines are not joined
             {"caf\xc3\xa9", false, 1},               // Latin-1 letters fold
             {"\xce\xb4\xce\xb9\xce\xb1", false, 1},  // Greek
             {"\xd0\xb6", false, 1},                  // Cyrillic
             {"x", false, 0},
             {"", false, 0},
         }) {
        EXPECT_EQ(FindInPage(page, QueryOf(test.query, test.matchCase)).size(), test.hits)
            << test.query << (test.matchCase ? " (case)" : "");
    }
    // The box of a hit: its characters', the gap included.
    const std::vector<TextBox> hits = FindInPage(page, QueryOf("foo bar", false));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_DOUBLE_EQ(hits[0].left, 72);
    EXPECT_DOUBLE_EQ(hits[0].right, 72 + 7 * 6);
    EXPECT_DOUBLE_EQ(hits[0].top, 92);
    EXPECT_DOUBLE_EQ(hits[0].bottom, 102.2);
}

TEST(TextSearch, FoldCase) {
    for (const auto& [from, to] : std::vector<std::pair<char32_t, char32_t>>{{U'A', U'a'},
                                                                             {U'z', U'z'},
                                                                             {U'1', U'1'},
                                                                             {0xC0, 0xE0},
                                                                             {0xD7, 0xD7},
                                                                             {0xDE, 0xFE},
                                                                             {0xDF, 0xDF},
                                                                             {0x100, 0x101},
                                                                             {0x101, 0x101},
                                                                             {0x139, 0x13A},
                                                                             {0x141, 0x142},
                                                                             {0x178, 0xFF},
                                                                             {0x17D, 0x17E},
                                                                             {0x391, 0x3B1},
                                                                             {0x3A3, 0x3C3},
                                                                             {0x3C2, 0x3C3},
                                                                             {0x410, 0x430},
                                                                             {0x401, 0x451},
                                                                             {0x4E00, 0x4E00}}) {
        EXPECT_EQ(FoldCase(from), to) << std::hex << static_cast<unsigned>(from);
    }
}

// Page points to the shown image's pixels, at each resolution, pixel ratio and quarter turn.
TEST(PageMapping, PointsToImagePixels) {
    struct Case {
        ShownPage page;
        TextBox box;
        PixelRect expected;
    };
    const TextBox box{72, 144, 144, 162};  // an inch in, two inches down, an inch wide
    for (const Case& test : std::vector<Case>{
             {{72, 1, 612, 792, 0}, box, {72, 144, 72, 18}},
             {{75, 1, 612, 792, 0}, box, {75, 150, 75, 18.75}},
             {{150, 1, 612, 792, 0}, box, {150, 300, 150, 37.5}},
             {{150, 2, 612, 792, 0}, box, {75, 150, 75, 18.75}},  // logical pixels
             {{72, 1, 612, 792, 90}, box, {792 - 162, 72, 18, 72}},
             {{72, 1, 612, 792, 180}, box, {612 - 144, 792 - 162, 72, 18}},
             {{72, 1, 612, 792, 270}, box, {144, 612 - 144, 18, 72}},
             {{144, 1, 612, 792, 270}, box, {288, 936, 36, 144}},
             {{72, 1, 612, 792, 45}, box, {72, 144, 72, 18}},  // not a quarter turn: none
         }) {
        const PixelRect r =
            PageToImage(test.page, test.box.left, test.box.top, test.box.right, test.box.bottom);
        const std::string what = std::to_string(test.page.dpi) + " dpi, ratio " +
                                 std::to_string(test.page.devicePixelRatio) + ", " +
                                 std::to_string(test.page.rotation);
        EXPECT_DOUBLE_EQ(r.x, test.expected.x) << what;
        EXPECT_DOUBLE_EQ(r.y, test.expected.y) << what;
        EXPECT_DOUBLE_EQ(r.width, test.expected.width) << what;
        EXPECT_DOUBLE_EQ(r.height, test.expected.height) << what;
    }
}

std::string At(const std::optional<HitPosition>& p) {
    return p ? std::to_string(p->page) + ":" + std::to_string(p->index) : "-";
}

// Pages searched out of order: a step goes only as far as the pages searched allow, waits,
// and is decided by the page it waited for.
TEST(FindNavigator, StepsAcrossPagesAsTheyAreSearched) {
    FindNavigator nav;
    nav.Reset(6, 3);
    EXPECT_EQ(At(nav.Step(true)), "-");  // page 3 not searched yet
    EXPECT_TRUE(nav.Waiting());
    EXPECT_EQ(At(nav.Searched(5, 2)), "-");
    EXPECT_EQ(At(nav.Searched(3, 0)), "-");
    EXPECT_EQ(At(nav.Searched(4, 1)), "4:0");  // decides the first step
    EXPECT_FALSE(nav.Waiting());
    EXPECT_EQ(At(nav.Step(true)), "5:0");
    EXPECT_EQ(At(nav.Step(true)), "5:1");
    EXPECT_EQ(At(nav.Step(true)), "-");  // page 6 next
    EXPECT_EQ(At(nav.Searched(6, 0)), "-");
    EXPECT_EQ(At(nav.Searched(1, 1)), "1:0");  // round the end
    EXPECT_EQ(At(nav.Step(false)), "5:1");     // back round the start
    EXPECT_EQ(At(nav.Step(true)), "1:0");
    EXPECT_EQ(At(nav.Step(true)), "-");  // page 2 next, not searched yet
    EXPECT_EQ(At(nav.Searched(2, 0)), "4:0");
    EXPECT_EQ(nav.CurrentOrdinal(), 2);
    EXPECT_EQ(nav.Total(), 4);
    EXPECT_TRUE(nav.Complete());
    EXPECT_EQ(At(nav.Step(false)), "1:0");
    EXPECT_EQ(At(nav.Step(false)), "5:1");
}

TEST(FindNavigator, OneHitAndNone) {
    FindNavigator nav;
    nav.Reset(3, 2);
    for (int page : {1, 2, 3}) nav.Searched(page, page == 2 ? 1 : 0);
    EXPECT_EQ(At(nav.Step(true)), "2:0");
    EXPECT_EQ(At(nav.Step(true)), "2:0");  // round to itself
    EXPECT_EQ(At(nav.Step(false)), "2:0");
    nav.Reset(2, 1);
    nav.Searched(1, 0);
    nav.Searched(2, 0);
    EXPECT_EQ(At(nav.Step(true)), "-");
    EXPECT_FALSE(nav.Waiting());
}

// In sequence the count comes last: a step does not go round an end not yet known.
TEST(FindNavigator, CountNotKnownInSequence) {
    FindNavigator nav;
    nav.Reset(0, 3, false);
    EXPECT_EQ(At(nav.Step(true)), "-");
    nav.SetPageCount(1, false);
    EXPECT_EQ(At(nav.Searched(1, 1)), "-");  // before the start page
    nav.SetPageCount(3, false);
    nav.Searched(2, 0);
    EXPECT_EQ(At(nav.Searched(3, 0)), "-");  // pages may follow
    EXPECT_EQ(At(nav.SetPageCount(3, true)), "1:0");
}

// Runs a program without a shell, `input` on its standard input; its output.
QByteArray Produce(const QString& program, const QStringList& args, const QByteArray& input = {}) {
    QProcess process;
    process.start(program, args);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        throw std::runtime_error("failed: " + program.toStdString());
    return process.readAllStandardOutput();
}

class Documents : public ::testing::Test {
protected:
    std::string Save(const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return dir.filePath(name).toStdString();
    }

    // groff -ms: words set apart by moves, not blank characters; hostile text.
    std::string Groff() {
        return Save("groff.ps", Produce("groff", {"-ms", "-Tps"},
                                        ".LP\nThe render pool starts <one> & \"two\" processes.\n"
                                        ".bp\n.LP\nA second page: render once more.\n"
                                        ".bp\n.LP\nNothing here.\n"));
    }

    struct Outcome {
        std::map<int, std::vector<TextBox>> hits;  // every page searched
        bool complete = false;
        std::string failure;
    };

    Outcome Search(const std::string& file, const std::string& text, bool pageByPage,
                   int from = 1) {
        const common::postscript::DocumentIndex index = common::postscript::IndexFile(file);
        std::optional<PageLayoutOfFile> layout;
        if (pageByPage) layout = LayoutOf(index);
        FinderOptions options;
        options.program = TGhostScript::RendererProgram();
        options.processes = 3;
        TextFinder finder(file, layout, static_cast<int>(index.pages.size()), options);
        Outcome outcome;
        bool done = false;
        QObject::connect(
            &finder, &TextFinder::pageSearched,
            [&](int page, const std::vector<TextBox>& hits) { outcome.hits[page] = hits; });
        QObject::connect(&finder, &TextFinder::finished,
                         [&](bool complete, const std::string& why) {
                             outcome.complete = complete;
                             outcome.failure = why;
                             done = true;
                         });
        finder.Find(QueryOf(text, false), from);
        platform::testing::RunEventsUntil([&] { return done; });
        return outcome;
    }

    static std::vector<std::size_t> Counts(const Outcome& outcome) {
        std::vector<std::size_t> counts;
        for (const auto& [page, hits] : outcome.hits) counts.push_back(hits.size());
        return counts;
    }

    QTemporaryDir dir;
};

// Page by page (from a page on, wrapping) and in sequence give the same hits.
TEST_F(Documents, GroffPageByPageAndInSequence) {
    const std::string file = Groff();
    for (const auto& [text, counts] : std::vector<std::pair<std::string, std::vector<std::size_t>>>{
             {"render", {1, 1, 0}},
             {"pool starts", {1, 0, 0}},
             {"<one> & \"two\"", {1, 0, 0}},
             {"page: RENDER", {0, 1, 0}},
             {"absent", {0, 0, 0}}}) {
        const Outcome byPage = Search(file, text, true, 2);
        const Outcome whole = Search(file, text, false);
        EXPECT_TRUE(byPage.complete) << byPage.failure;
        EXPECT_TRUE(whole.complete) << whole.failure;
        EXPECT_EQ(Counts(byPage), counts) << text;
        EXPECT_EQ(Counts(whole), counts) << text;
        for (const auto& [page, hits] : byPage.hits)
            for (std::size_t i = 0; i < hits.size(); ++i)
                EXPECT_DOUBLE_EQ(hits[i].left, whole.hits.at(page)[i].left) << text;
    }
}

// enscript draws each line as one string with its blanks; pdftops re-encodes the fonts.
TEST_F(Documents, EnscriptAndPdftops) {
    QByteArray text;
    for (int line = 1; line <= 130; ++line)
        text += "line " + QByteArray::number(line) + " of the listing\n";
    const std::string enscript =
        Save("enscript.ps", Produce("enscript", {"-q", "-B", "-L", "66", "-p", "-"}, text));
    const Outcome listing = Search(enscript, "line 70 OF", true);
    EXPECT_TRUE(listing.complete) << listing.failure;
    EXPECT_EQ(Counts(listing), (std::vector<std::size_t>{0, 1}));

    const std::string pdf =
        Save("groff.pdf", Produce("ps2pdf", {QString::fromStdString(Groff()), "-"}));
    const std::string converted =
        Save("pdftops.ps", Produce("pdftops", {QString::fromStdString(pdf), "-"}));
    const Outcome fromPdf = Search(converted, "render", true);
    EXPECT_TRUE(fromPdf.complete) << fromPdf.failure;
    EXPECT_EQ(Counts(fromPdf), (std::vector<std::size_t>{1, 1, 0}));
}

// Glyphs drawn by name and a Type 3 font whose glyphs have the standard names give their
// text; a Type 3 font with names of its own gives none: no hits, and no failure.
TEST_F(Documents, GlyphshowAndType3Fonts) {
    const std::string file = Save("odd.ps", R"(%!PS
/Times-Roman 20 selectfont 72 700 moveto /g glyphshow /l glyphshow /y glyphshow /p glyphshow /h glyphshow
/T3 << /FontType 3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 1000 1000]
  /Encoding 256 array dup 65 /B put dup 66 /o put dup 67 /x put dup 68 /cell1 put dup 69 /cell2 put
  /BuildChar { pop 600 0 0 0 500 500 setcachedevice 0 0 500 500 rectfill } >> definefont pop
/T3 20 selectfont 72 600 moveto (ABC) show 72 500 moveto (DE) show
showpage
)");
    const Outcome glyphs = Search(file, "glyph", false);
    EXPECT_TRUE(glyphs.complete) << glyphs.failure;
    EXPECT_EQ(Counts(glyphs), (std::vector<std::size_t>{1}));
    EXPECT_EQ(Counts(Search(file, "Box", false)), (std::vector<std::size_t>{1}));
    const Outcome own = Search(file, "cell", false);
    EXPECT_TRUE(own.complete);
    EXPECT_EQ(Counts(own), (std::vector<std::size_t>{0}));
}

// The box of a hit lies over its glyphs on the page as the interpreter renders it.
TEST_F(Documents, BoxLiesOverTheGlyphs) {
    const std::string file = Groff();
    const Outcome found = Search(file, "processes.", true);
    ASSERT_EQ(found.hits.at(1).size(), 1u);
    for (int dpi : {75, 150}) {
        const QImage page =
            test::GhostscriptPages(file, dpi).at(0).convertToFormat(QImage::Format_RGB32);
        ShownPage shown{static_cast<double>(dpi), 1, page.width() * 72.0 / dpi,
                        page.height() * 72.0 / dpi, 0};
        const TextBox& box = found.hits.at(1)[0];
        const PixelRect r = PageToImage(shown, box.left, box.top, box.right, box.bottom);
        const QRect inside(
            QPoint(static_cast<int>(r.x), static_cast<int>(r.y)),
            QPoint(static_cast<int>(r.x + r.width), static_cast<int>(r.y + r.height)));
        // The dark pixels near the word: within the box, and the box's ends reach them.
        int in = 0, around = 0, leftmost = page.width(), rightmost = -1;
        // Above and below it, and a little to the sides (not into the next word).
        const QRect near = inside.adjusted(-dpi / 50, -dpi / 10, dpi / 50, dpi / 10);
        for (int y = std::max(0, near.top()); y <= std::min(page.height() - 1, near.bottom()); ++y)
            for (int x = std::max(0, near.left()); x <= std::min(page.width() - 1, near.right());
                 ++x) {
                if (qGray(page.pixel(x, y)) >= 128) continue;
                ++around;
                if (!inside.contains(x, y)) continue;
                ++in;
                leftmost = std::min(leftmost, x);
                rightmost = std::max(rightmost, x);
            }
        ASSERT_GT(around, 0) << dpi;
        EXPECT_GE(in, around * 95 / 100) << dpi << " dpi: " << in << " of " << around;
        EXPECT_LE(leftmost - inside.left(), dpi / 36) << dpi;
        EXPECT_LE(inside.right() - rightmost, dpi / 36) << dpi;
    }
}

// A document that never ends is ended by Stop: its processes go at once.
TEST_F(Documents, StopEndsADocumentThatNeverEnds) {
    const std::string file = Save("endless.ps", "%!PS\n/Times-Roman 10 selectfont\n{ } loop\n");
    FinderOptions options;
    options.program = TGhostScript::RendererProgram();
    TextFinder finder(file, std::nullopt, 0, options);
    bool finished = false;
    QObject::connect(&finder, &TextFinder::finished,
                     [&](bool, const std::string&) { finished = true; });
    finder.Find(QueryOf("x", false), 1);
    EXPECT_TRUE(finder.Running());
    finder.Stop();
    EXPECT_FALSE(finder.Running());
    EXPECT_FALSE(finished);
}

}  // namespace
}  // namespace vellumor
