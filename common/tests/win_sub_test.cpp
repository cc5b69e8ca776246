/*
 * Pins down what the text, file name and number helpers return, mostly as tables of inputs and
 * expected results that one loop runs through. The helpers that take items off a list change the
 * string they are given, so each case works on its own copy. The tests that set the decimal
 * character change state of the whole program, so they run in a fixture that puts the former
 * character back.
 */
#include "common/core/win_sub.h"

#include "platform/system_locale.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace common {
namespace {

// Keeps the program-wide decimal character as it was before the test.
class WithDecimalChar : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a test that stops early does not leave its character
    // to the next one.
    void TearDown() override { SetDecimalChar(saved_); }
    // gtest builds a new fixture object for each test before the body runs, so this reads the
    // character before the test can set another.
    char saved_ = DecimalChar();
};

TEST(UpperCaseDos, CapitalisesAsciiAndTheDosUmlauts) {
    // The literal is split because a hex escape takes all hex digits that follow: "\xE1e" would be
    // one escape, not a byte and a letter.
    EXPECT_EQ(UpperCaseDos("stra\xE1"
                           "e"),
              "STRASSE");                     // DOS ß becomes two letters
    EXPECT_EQ(UpperCaseDos("\xE4"), "\xE4");  // the Windows ä is no DOS letter
    EXPECT_EQ(UpperCaseDos("\x81\x84\x94"), "\x9A\x8E\x99");
    EXPECT_EQ(UpperCaseDos("abz-AZ09{\x7F"), "ABZ-AZ09{\x7F");
    EXPECT_EQ(UpperCaseDos(""), "");
}

// Turns UTF-8 text whose characters all lie below U+0100 into Latin-1 (= Windows-1252) bytes.
std::string Latin1(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // Plain char may be signed; a byte such as C3 would then be negative and pass for ASCII.
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Below U+0100 the lead byte is C2 or C3, and its low two bits are the top two of the
            // result. ä is C3 A4: 3 << 6 gives C0, A4 & 3F gives 24, together E4.
            out += static_cast<char>(((c & 0x03) << 6) |
                                     (static_cast<unsigned char>(utf8[++i]) & 0x3F));
        }
    }
    return out;
}

TEST(DosToWin, MapsAllHighBytesThroughTheTable) {
    // 80..AF: the code page 437 letters, with 9E, 9F and A9 as blanks, A6 as a, A7 as o.
    const std::string low = Latin1("ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥  áíóúñÑao¿ ¬½¼¡«»");
    // 80..AF are 48 codes; a character too few or too many in the literal would shift every
    // expectation after it.
    ASSERT_EQ(low.size(), 48u);
    std::string expected = low;
    // B0..FF: blanks but for a few signs.
    const std::vector<std::pair<int, int>> signs = {
        {0xB3, 0xA6}, {0xC4, 0xAD}, {0xE1, 0xDF}, {0xE2, 0xB6}, {0xE6, 0xB5}, {0xF1, 0xB1},
        {0xF6, 0xF7}, {0xF8, 0xB0}, {0xFA, 0xB7}, {0xFC, 0xB3}, {0xFD, 0xB2}};
    for (int b = 0xB0; b <= 0xFF; ++b) {
        char c = ' ';
        for (const auto& [dos, win] : signs)
            if (dos == b) c = static_cast<char>(win);
        expected += c;
    }
    std::string all;
    for (int b = 0x80; b <= 0xFF; ++b) all += static_cast<char>(b);
    EXPECT_EQ(DosToWin(all), expected);

    EXPECT_EQ(DosToWin("\x8A\x8B\x8C\x8D"), Latin1("èïîì"));
    EXPECT_EQ(DosToWin("\xC9\xCD\xBB"), "   ");
    EXPECT_EQ(DosToWin("\x15"), "\xA7");
    std::string ascii;
    // Starts at the NUL byte, which std::string carries like any other; 15 is left out because it
    // turns into A7.
    for (int b = 0; b < 0x80; ++b)
        if (b != 0x15) ascii += static_cast<char>(b);
    EXPECT_EQ(DosToWin(ascii), ascii);
}

TEST(Trim, LeadingTakesBlanksAndTabs) {
    EXPECT_EQ(TrimLeading(" \t x \t"), "x \t");
    EXPECT_EQ(TrimLeading(" \t "), "");
    EXPECT_EQ(TrimLeading(""), "");
}

TEST(FileNames, RemoveExtCutsAtTheLastPointAnywhere) {
    EXPECT_EQ(RemoveExt("README"), "README");
    EXPECT_EQ(RemoveExt("archive.tar.gz"), "archive.tar");
    EXPECT_EQ(RemoveExt("/dir.x/file"), "/dir");  // does not stop at a delimiter
}

// Unlike RemoveExt this cuts at the first point, so "A.B.C" loses ".B.C". The new extension may
// come with or without its point.
TEST(FileNames, ChangeExtReplacesFromTheFirstPoint) {
    EXPECT_EQ(ChangeExt("/win/notepad.exe", ""), "/win/notepad");
    EXPECT_EQ(ChangeExt("A.B.C", "TXT"), "A.TXT");
    EXPECT_EQ(ChangeExt("name", ".ps"), "name.ps");
    EXPECT_EQ(ChangeExt("name", ""), "name");
    EXPECT_EQ(ChangeExt("name.", "ini"), "name.ini");
}

TEST(FileNames, CompleteFileNameJoinsOnlyPlainNames) {
    // The folder goes in front only when the name holds no '/', the extension is added only when
    // it holds no point. The two checks are independent: "sub/brief" gets ".txt" but no folder.
    EXPECT_EQ(CompleteFileName("/data", "brief", "txt"), "/data/brief.txt");
    EXPECT_EQ(CompleteFileName("/data/", "brief.doc", "txt"), "/data/brief.doc");
    EXPECT_EQ(CompleteFileName("/data", "/x", ""), "/x");
    EXPECT_EQ(CompleteFileName("", "brief", ".ps"), "brief.ps");
    EXPECT_EQ(CompleteFileName("/data", "sub/brief", "txt"), "sub/brief.txt");
    // The point test sees the whole name, directories included.
    EXPECT_EQ(CompleteFileName("/data", "a.d/brief", "txt"), "a.d/brief");
    // ':' is no drive mark here.
    EXPECT_EQ(CompleteFileName("/data", "c:brief", "ps"), "/data/c:brief.ps");
}

TEST(FileNames, AddBackslashAppendsTheDelimiterOnce) {
    EXPECT_EQ(AddBackslash(""), "");
    EXPECT_EQ(AddBackslash("/tmp"), "/tmp/");
    EXPECT_EQ(AddBackslash("/tmp/"), "/tmp/");
}

TEST(FileNames, ShortenPathKeepsTheFrontAndTheName) {
    struct Case {
        std::string path;
        int maxLen;
        std::string shown;
    };
    const std::string p = "/c/Programme/Texte/Briefe/brief1.txt";
    ASSERT_EQ(p.size(), 36u);
    // Folders are given up from the back until the text fits: at 30,
    // "/c/Programme/Texte/.../brief1.txt" has 33 characters, so Texte goes too, which leaves 27.
    // When not even "/.../" and the name fit, only the tail stays, maxLen - 2 characters after the
    // dots: 10 gives "...ief1.txt".
    for (const Case& c : std::vector<Case>{
             {"/verylongfilename.txt", 20, "...rylongfilename.txt"},
             {"/a/abc/d.txt", 12, "/a/.../d.txt"},  // exactly MaxLen is too long
             {"/a/abc/d.txt", 13, "/a/abc/d.txt"},
             {"/dir/sub/file.txt", 15, "/.../file.txt"},
             {p, 36, "/c/Programme/Texte/.../brief1.txt"},
             {p, 30, "/c/Programme/.../brief1.txt"},
             {p, 20, "/c/.../brief1.txt"},
             {p, 10, "...ief1.txt"},
             {"abcdefghij", 5, "...hij"},
             {"abc", 1, "..."},
             {"", 0, ""},
         })
        EXPECT_EQ(ShortenPath(c.path, c.maxLen), c.shown) << c.path << " " << c.maxLen;
}

TEST(Items, NextItemConsumesUpToTheSeparator) {
    std::string s = "a b";
    EXPECT_EQ(NextItem(s, ' '), "a");
    EXPECT_EQ(s, "b");
    EXPECT_EQ(NextItem(s, ' '), "b");
    EXPECT_EQ(s, "");
    EXPECT_EQ(NextItem(s, ' '), "");
    s = " x;;y";
    EXPECT_EQ(NextItem(s, ';'), " x");  // blanks stay
    // The rest is ";y" here: two separators in a row enclose an empty item, which is not skipped.
    // An empty result alone therefore does not mean the end of the list.
    EXPECT_EQ(NextItem(s, ';'), "");
    EXPECT_EQ(s, "y");
}

TEST(Items, NextIntItemConvertsDecimalAndHexadecimal) {
    struct Case {
        std::string input;
        char sep;
        int value;  // with default -1
        bool error;
        std::string rest;
    };
    // Leading blanks are skipped before the separator is looked for, so "  12  more" yields 12 and
    // leaves " more". Hexadecimal digits are a magnitude, not a bit pattern: 0x80000000 overflows
    // instead of becoming INT_MIN. A bad item yields the default and is still taken off the
    // string.
    for (const Case& c : std::vector<Case>{
             {"12 ,34", ',', -1, true, "34"},  // trailing blank
             {"  12  more", ' ', 12, false, " more"},
             {"\t7", ' ', 7, false, ""},
             {"+7;x", ';', 7, false, "x"},
             {"-15", ';', -15, false, ""},
             {"$FF", ' ', 255, false, ""},
             {"xff", ' ', 255, false, ""},
             {"X1f", ' ', 31, false, ""},
             {"0x10", ' ', 16, false, ""},
             {"0XfF", ' ', 255, false, ""},
             {"-$10", ' ', -16, false, ""},
             {"0x7FFFFFFF", ' ', INT_MAX, false, ""},
             {"0x80000000", ' ', -1, true, ""},
             {"2147483647", ' ', INT_MAX, false, ""},
             {"2147483648", ' ', -1, true, ""},
             {"-2147483648", ' ', INT_MIN, false, ""},
             {"-2147483649", ' ', -1, true, ""},
             {"99999999999999999999", ' ', -1, true, ""},
             {"0x", ' ', -1, true, ""},
             {"-", ' ', -1, true, ""},
             {"", ' ', -1, true, ""},
             {"1.5", ' ', -1, true, ""},
             {"12a", ' ', -1, true, ""},
             {"0xg", ' ', -1, true, ""},
         }) {
        std::string s = c.input;
        bool error = false;
        EXPECT_EQ(NextIntItem(s, c.sep, -1, error), c.value) << c.input;
        EXPECT_EQ(error, c.error) << c.input;
        EXPECT_EQ(s, c.rest) << c.input;
    }
    std::string s = "5";
    bool error = true;  // never cleared by a good item
    EXPECT_EQ(NextIntItem(s, ' ', 0, error), 5);
    EXPECT_TRUE(error);
}

class NumberTexts : public WithDecimalChar {};

TEST_F(NumberTexts, NextFloatItemTakesPointOrDecimalChar) {
    struct Case {
        char decimalChar;
        std::string input;
        double value;  // with default -1
        bool error;
    };
    // The point counts whatever the decimal character is. "inf" and "nan" are refused, although
    // strtod would read them, and 1e999 is an error rather than infinity.
    for (const Case& c : std::vector<Case>{
             {'.', "1.5", 1.5, false},
             {'.', "-2", -2, false},
             {'.', "3e4", 30000, false},
             {'.', "+2.5E-1", 0.25, false},
             {'.', ".5", 0.5, false},
             {'.', "1,5", -1, true},
             {',', "1,5", 1.5, false},
             {',', "1.5", 1.5, false},
             {',', "1,5.0", -1, true},  // both marks at once
             {'.', "1.5.0", -1, true},
             {'.', "", -1, true},
             {'.', "e5", -1, true},
             {'.', "1e", -1, true},
             {'.', "inf", -1, true},
             {'.', "nan", -1, true},
             {'.', "1e999", -1, true},
         }) {
        SetDecimalChar(c.decimalChar);
        std::string s = c.input;
        bool error = false;
        EXPECT_DOUBLE_EQ(NextFloatItem(s, ' ', error, -1), c.value) << c.input;
        EXPECT_EQ(error, c.error) << c.input;
    }
    SetDecimalChar('.');
    std::string s = "1.5 ;2";
    bool error = false;
    EXPECT_EQ(NextFloatItem(s, ';', error, 9), 9);  // trailing blank
    EXPECT_TRUE(error);
    EXPECT_EQ(s, "2");
}

TEST_F(NumberTexts, FloatToTextFollowsDecimalChar) {
    struct Case {
        double x;
        int width, decimals;
        std::string point, comma;
    };
    // The width is a minimum, filled with blanks on the left, and cuts nothing off. A value that
    // rounds to zero loses its minus: -0.001 becomes "0.00".
    for (const Case& c : std::vector<Case>{
             {2, 4, 1, " 2.0", " 2,0"},
             {-12.3456, 0, 2, "-12.35", "-12,35"},
             {3.5, 0, 2, "3.50", "3,50"},
             {29.6, 6, 1, "  29.6", "  29,6"},
             {1234567.0, 3, 0, "1234567", "1234567"},
             {-0.001, 0, 2, "0.00", "0,00"},
             {21, 0, -1, "21", "21"},
         }) {
        SetDecimalChar('.');
        EXPECT_EQ(FloatToText(c.x, c.width, c.decimals), c.point);
        SetDecimalChar(',');
        EXPECT_EQ(FloatToText(c.x, c.width, c.decimals), c.comma);
    }
}

TEST_F(NumberTexts, StartUpTakesTheLocalesSeparator) {
    // Neither point nor comma, so the test cannot pass merely because the right separator was
    // already set.
    SetDecimalChar('#');
    InitDecimalCharFromLocale();
    EXPECT_EQ(DecimalChar(), platform::SystemDecimalSeparator());
}

TEST_F(NumberTexts, PointAndDecimalSwapOnlyTheFirst) {
    SetDecimalChar(',');
    EXPECT_EQ(PointToDecimal("1.2.3"), "1,2.3");
    EXPECT_EQ(DecimalToPoint("1,2,3"), "1.2,3");
    SetDecimalChar('.');
    EXPECT_EQ(PointToDecimal("1.2"), "1.2");
    EXPECT_EQ(DecimalToPoint("1,2"), "1,2");
}

TEST(NumberText, IntToZeroTextFillsWithZeros) {
    // The width counts the minus sign: -42 in 5 places is "-0042". INT_MIN is tried because its
    // magnitude does not fit an int.
    EXPECT_EQ(IntToZeroText(7, 2), "07");
    EXPECT_EQ(IntToZeroText(-42, 5), "-0042");
    EXPECT_EQ(IntToZeroText(123, 2), "123");
    EXPECT_EQ(IntToZeroText(-42, 0), "-42");
    EXPECT_EQ(IntToZeroText(-42, 2), "-42");
    EXPECT_EQ(IntToZeroText(0, 3), "000");
    EXPECT_EQ(IntToZeroText(INT_MIN, 0), "-2147483648");
}

// Ties go to the even neighbour: 1.5 and 2.5 both give 2, where rounding half away from zero would
// give 2 and 3.
TEST(NumberText, RoundHalfEven) {
    EXPECT_EQ(RoundHalfEven(0.5), 0);
    EXPECT_EQ(RoundHalfEven(1.5), 2);
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(-1.5), -2);
    EXPECT_EQ(RoundHalfEven(-2.6), -3);
    EXPECT_EQ(RoundHalfEven(2.4), 2);
}

}  // namespace
}  // namespace common
