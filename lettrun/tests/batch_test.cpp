// The batch mode as a user runs it: the program itself, printing real text through the
// "PDF" printer, the PDFs read back with pdfinfo and pdftotext.
#include "lettrun/tests/shell.h"
#include "platform/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using lettrun::testing::Capture;
using lettrun::testing::Quote;
using lettrun::testing::Shell;
using platform::testing::ScratchDir;

struct RunResult {
    int status = -1;
    std::string err;
};

class LettrunBatch : public ::testing::Test {
protected:
    ScratchDir home;
    std::string out = home.File("pdf");

    void SetUp() override { std::filesystem::create_directory(out); }

    // Runs lettrun with `args` in the scratch home (its own settings), from `cwd`;
    // `prefix` goes in front of the command in the shell (limits, traps).
    RunResult Lettrun(const std::string& args, const std::string& prefix = "") {
        const std::string err = home.File("stderr");
        const std::string cmd = "cd " + Quote(home.path().string()) + " && " + prefix +
                                " HOME=" + Quote(home.path().string()) +
                                " XDG_CONFIG_HOME=" + Quote(home.File(".config")) +
                                " exec " LETTRUN_PROGRAM " " + args + " >" +
                                Quote(home.File("stdout")) + " 2>" + Quote(err);
        RunResult r;
        r.status = Shell(cmd);
        r.err = ScratchDir::Read(err);
        return r;
    }

    static int Pages(const std::string& pdf) {
        const std::string info = Capture("pdfinfo " + Quote(pdf) + " 2>/dev/null");
        const std::size_t at = info.find("Pages:");
        return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
    }
    // The text of the pages, one string a page, lines as pdftotext sees them.
    static std::vector<std::vector<std::string>> PageLines(const std::string& pdf) {
        const std::string text = Capture("pdftotext -layout -enc UTF-8 " + Quote(pdf) + " -");
        std::vector<std::vector<std::string>> pages(1);
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            std::size_t ff;
            while ((ff = line.find('\f')) != std::string::npos) {
                pages.back().push_back(line.substr(0, ff));
                line.erase(0, ff + 1);
                pages.emplace_back();
            }
            pages.back().push_back(line);
        }
        for (auto& page : pages) {
            while (!page.empty() && page.back().find_first_not_of(' ') == std::string::npos)
                page.pop_back();
        }
        while (!pages.empty() && pages.back().empty()) pages.pop_back();
        return pages;
    }
};

// Blank runs to one blank, ends trimmed: what a line says, whatever the text extractor
// makes of its spacing.
std::string Words(const std::string& s) {
    std::string w;
    for (char c : s) {
        if (c == ' ' || c == '\t') {
            if (!w.empty() && w.back() != ' ') w += ' ';
        } else {
            w += c;
        }
    }
    while (!w.empty() && w.back() == ' ') w.pop_back();
    return w;
}

std::vector<std::string> NonEmptyWords(const std::vector<std::vector<std::string>>& pages,
                                       std::size_t skipHead) {
    std::vector<std::string> words;
    for (const auto& page : pages) {
        for (std::size_t i = skipHead; i < page.size(); ++i) {
            const std::string w = Words(page[i]);
            if (!w.empty()) words.push_back(w);
        }
    }
    return words;
}

std::vector<std::string> NonEmptyInputLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : bytes + "\n") {
        if (c == '\n' || c == '\r' || c == '\f' || c == '\0') {
            const std::string w = Words(line);
            if (!w.empty()) lines.push_back(w);
            line.clear();
        } else {
            line += c;
        }
    }
    return lines;
}

TEST_F(LettrunBatch, LicencePrintsWithHeadLinesFormFeedsAndEveryLine) {
    const std::string licence = ScratchDir::Read(SUITE_TESTDATA_DIR "/gpl-1.txt");
    home.Write("gpl-1.txt", licence);
    const RunResult r = Lettrun("--print --pdf-dir pdf --layout 1 --orientation 0 gpl-1.txt");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string pdf = out + "/gpl-1.txt.pdf";
    const auto pages = PageLines(pdf);
    ASSERT_EQ(static_cast<int>(pages.size()), Pages(pdf));
    ASSERT_GE(pages.size(), 4u);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string head = Words(pages[i].at(0));
        EXPECT_EQ(head.rfind("*** " + home.File("gpl-1.txt") + " - ", 0), 0u) << head;
        EXPECT_NE(head.find("Seite " + std::to_string(i + 1) + " ***"), std::string::npos);
        // A4 portrait, 1.5 cm top and bottom: a head line and 75 lines at most.
        EXPECT_LE(pages[i].size(), 1u + 75u);
    }
    // The text behind every form feed opens a page.
    std::size_t at = 0;
    int formFeeds = 0;
    while ((at = licence.find('\f', at)) != std::string::npos) {
        ++formFeeds;
        ++at;
        const std::vector<std::string> behind = NonEmptyInputLines(licence.substr(at));
        if (behind.empty()) continue;
        bool opensPage = false;
        for (const auto& page : pages) {
            for (std::size_t k = 1; k < page.size(); ++k) {
                if (Words(page[k]).empty()) continue;
                opensPage = opensPage || Words(page[k]) == behind.front();
                break;
            }
        }
        EXPECT_TRUE(opensPage) << behind.front();
    }
    EXPECT_EQ(formFeeds, 4);
    EXPECT_EQ(NonEmptyWords(pages, 1), NonEmptyInputLines(licence));
}

TEST_F(LettrunBatch, PagesHoldTheirLinesAndTabsLineUp) {
    std::string text;
    for (int i = 1; i <= 160; ++i) text += "Zeile\t" + std::to_string(i) + "\n";
    home.Write("zeilen.txt", text);
    const RunResult r = Lettrun("--print --pdf-dir pdf --layout 2 --orientation 0 zeilen.txt");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto pages = PageLines(out + "/zeilen.txt.pdf");
    ASSERT_EQ(pages.size(), 3u);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // The page number heads the page between two minus signs.
        EXPECT_EQ(Words(pages[i][0]), "-" + std::to_string(i + 1) + "-");
    }
    EXPECT_EQ(pages[0].size(), 1u + 75u);
    EXPECT_EQ(Words(pages[1][1]), "Zeile 76");
    // The tab ends at column 8: every number starts in the same column.
    const std::size_t col = pages[0][1].find('1');
    for (std::size_t k = 1; k < pages[0].size(); ++k) {
        EXPECT_EQ(pages[0][k].find_first_of("0123456789"), col) << pages[0][k];
    }
}

TEST_F(LettrunBatch, NothingIsLostFromOddFiles) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* charset;
    };
    std::string longLine;
    while (longLine.size() < 100000) longLine += "wort" + std::to_string(longLine.size()) + " ";
    const Case cases[] = {
        {"nul.txt", std::string("vor\0nach\nzwei\0\0drei", 20), "0"},
        {"long.txt", "anfang\n" + longLine + "\nende", "0"},
        {"word.txt", std::string(3000, 'x') + "\n", "0"},
        {"cr.txt", "eins\rzwei\rdrei", "0"},
        {"control.txt", "esc\x1B[1m fett\x7F ende\n", "0"},
        {"utf8.txt", "gr\xC3\xBC\xC3\x9F \xE2\x82\xAC\nkaputt \xFF\xC3 ende\n", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        home.Write(c.name, c.bytes);
        const RunResult r =
            Lettrun(std::string("--print --pdf-dir pdf --charset ") + c.charset + " " + c.name);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto pages = PageLines(out + "/" + c.name + ".pdf");
        std::string expected = c.bytes;
        if (std::string(c.name) == "control.txt") {
            // Control characters are shown as ^X.
            expected = "esc^[[1m fett^? ende\n";
        }
        if (std::string(c.charset) == "2") {
            // Invalid bytes are drawn as the replacement character, one each.
            for (const std::string bad : {"\xFF", "\xC3 "}) {
                const std::size_t at = expected.find(bad);
                expected.replace(at, 1, "\xEF\xBF\xBD");
            }
        }
        // Broken lines come back as pieces, and blanks at a break go: compare what is not
        // blank. Layout 0 has no head line.
        std::string got, want;
        for (const std::string& w : NonEmptyWords(pages, 0)) got += w;
        for (const std::string& w : NonEmptyInputLines(expected)) want += w;
        std::erase(got, ' ');
        std::erase(want, ' ');
        EXPECT_TRUE(got == want) << "lost: " << got.size() << " of " << want.size() << " bytes";
    }
}

TEST_F(LettrunBatch, FailuresAreReportedAndLeaveNoPdf) {
    home.Write("a.txt", "hallo\n");
    // A pattern that matches nothing: the message of the window, exit 1, the rest printed.
    RunResult r = Lettrun("--print --pdf-dir pdf fehlt.txt a.txt");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("FEHLT.TXT nicht gefunden!"), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::exists(out + "/a.txt.pdf"));

    // The folder of the PDFs is gone.
    r = Lettrun("--print --pdf-dir weg a.txt");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.err.empty());
    // A folder that is none: told in the program's language.
    r = Lettrun("--print --pdf-dir /dev/full a.txt");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("/dev/full/a.txt.pdf lässt sich nicht anlegen: ein Teil des Pfades ist "
                         "kein Verzeichnis"),
              std::string::npos)
        << r.err;

    // The disk fills up while the PDF is written: reported, no file under the final name
    // and no temporary one left behind.
    std::string big;
    for (int i = 0; i < 20000; ++i) big += "Zeile " + std::to_string(i) + " mit etwas Text\n";
    home.Write("big.txt", big);
    r = Lettrun("--print --pdf-dir pdf big.txt", "trap '' XFSZ; ulimit -f 64;");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.err.empty());
    EXPECT_FALSE(std::filesystem::exists(out + "/big.txt.pdf"));
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(out)) ++files;
    EXPECT_EQ(files, 1);  // a.txt.pdf

    // A link in place of the PDF is replaced, not followed.
    const std::string victim = home.Write("victim", "keep");
    std::filesystem::remove(out + "/a.txt.pdf");
    std::filesystem::create_symlink(victim, out + "/a.txt.pdf");
    EXPECT_EQ(Lettrun("--print --pdf-dir pdf a.txt").status, 0);
    EXPECT_EQ(ScratchDir::Read(victim), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(out + "/a.txt.pdf"));
}

// Two texts of the same name within one run are two documents: the second one's PDF is
// numbered, nothing is overwritten, and the run succeeds.
TEST_F(LettrunBatch, TextsOfTheSameNameGetPdfsOfTheirOwn) {
    std::filesystem::create_directories(home.File("x"));
    std::filesystem::create_directories(home.File("y"));
    std::filesystem::create_directories(home.File("z"));
    home.Write("x/readme.txt", "erstes\n");
    home.Write("y/readme.txt", "zweites\n");
    home.Write("z/readme.txt", "drittes\n");
    const RunResult r = Lettrun("--print --pdf-dir pdf x/readme.txt y/readme.txt z/readme.txt");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Words(PageLines(out + "/readme.txt.pdf").at(0).at(0)), "erstes");
    EXPECT_EQ(Words(PageLines(out + "/readme.txt (2).pdf").at(0).at(0)), "zweites");
    EXPECT_EQ(Words(PageLines(out + "/readme.txt (3).pdf").at(0).at(0)), "drittes");
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(out)) ++files;
    EXPECT_EQ(files, 3);
    // The next run prints over its own documents again.
    ASSERT_EQ(Lettrun("--print --pdf-dir pdf y/readme.txt").status, 0);
    EXPECT_EQ(Words(PageLines(out + "/readme.txt.pdf").at(0).at(0)), "zweites");
}

// Without a settings file the texts are read as UTF-8, the system's own; a stored character
// set stays as it was.
TEST_F(LettrunBatch, ANewSettingsFileReadsUtf8AndAStoredCharsetStays) {
    home.Write("gruss.txt",
               "Gr\xC3\xBC\xC3\x9F"
               "e f\xC3\xBCr alle\n");
    ASSERT_EQ(Lettrun("--print --pdf-dir pdf gruss.txt").status, 0);
    EXPECT_EQ(Words(PageLines(out + "/gruss.txt.pdf").at(0).at(0)), "Grüße für alle");
    std::filesystem::create_directories(home.File("Documents"));
    home.Write("Documents/lettrun.ini", "[Config]\nCharset=0\n");
    ASSERT_EQ(Lettrun("--print --pdf-dir pdf gruss.txt").status, 0);
    EXPECT_EQ(Words(PageLines(out + "/gruss.txt.pdf").at(0).at(0)), "GrÃ¼ÃŸe fÃ¼r alle");
}

// The head line of a long file name at every font size the window offers, on the printed
// PDF: the name's text ends left of "Seite", and no word runs past the right margin.
TEST_F(LettrunBatch, HeadLineFitsAtEverySize) {
    const std::string folder = "Dokumente/Korrespondenz/Jahr-2026/Dezember/Rechnungen-und-Belege";
    std::filesystem::create_directories(home.File(folder));
    home.Write(folder + "/eine-recht-lange-rechnung-mit-noch-mehr-namen.txt", "Text\n");
    struct Word {
        double xMin, yMin, xMax;
        std::string text;
    };
    for (const int orientation : {0, 1}) {
        for (int size = 6; size <= 14; ++size) {
            SCOPED_TRACE("size " + std::to_string(size) + " orientation " +
                         std::to_string(orientation));
            const RunResult r =
                Lettrun("--print --pdf-dir pdf --layout 1 --size " + std::to_string(size) +
                        " --orientation " + std::to_string(orientation) + " --dir " +
                        Quote(home.File(folder)) + " '*.txt'");
            ASSERT_EQ(r.status, 0) << r.err;
            const std::string html = Capture(
                "pdftotext -bbox -enc UTF-8 " +
                Quote(out + "/eine-recht-lange-rechnung-mit-noch-mehr-namen.txt.pdf") + " -");
            std::vector<Word> words;
            std::size_t at = 0;
            while ((at = html.find("<word ", at)) != std::string::npos) {
                Word w;
                std::sscanf(html.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\"",
                            &w.xMin, &w.yMin, &w.xMax);
                const std::size_t open = html.find('>', at) + 1;
                w.text = html.substr(open, html.find('<', open) - open);
                words.push_back(w);
                at = open;
            }
            ASSERT_FALSE(words.empty());
            // The head is the top line; A4, right margin 1.0 cm (portrait) or 1.5 cm.
            const double pageWidth = orientation == 0 ? 595.3 : 841.9;
            const double rightEdge = pageWidth - (orientation == 0 ? 1.0 : 1.5) * 72 / 2.54;
            double seite = -1;
            for (const Word& w : words)
                if (w.text == "Seite") seite = w.xMin;
            ASSERT_GT(seite, 0);
            for (const Word& w : words) {
                EXPECT_LE(w.xMax, rightEdge + 0.5) << w.text;
                if (std::abs(w.yMin - words.front().yMin) < 1 && w.xMin < seite) {
                    EXPECT_LT(w.xMax, seite) << w.text;
                }
            }
        }
    }
}

TEST_F(LettrunBatch, WrongCallsExitWithTwo) {
    for (const char* args : {"--print", "--print --layout 3 a.txt", "--print --tab x a.txt",
                             "--print --bogus a.txt", "--print --printer nirgends a.txt"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(Lettrun(args).status, 2);
    }
    EXPECT_EQ(Lettrun("--help").status, 0);
}

}  // namespace
