/*
 * Checks typed access to INI values: integers and booleans come from the first word of a value,
 * with a default to fall back on, and reals are written padded, with the current decimal
 * character. That character is set by a free function and outlives a test, so the fixture
 * remembers it and puts it back after each one.
 */
#include "common/core/ini_file_ext.h"

#include "common/core/win_sub.h"
#include "platform/testing/scratch_dir.h"

#include <gtest/gtest.h>

namespace common {
namespace {

using platform::testing::ScratchDir;

class IniFileExt : public ::testing::Test {
protected:
    void TearDown() override { SetDecimalChar(saved_); }
    ScratchDir dir_;
    // Initialised when the fixture is built, before the test body can change the character; gtest
    // builds a new fixture for each test.
    char saved_ = DecimalChar();
};

TEST_F(IniFileExt, NumbersTakeTheFirstWordAndFallBackToTheDefault) {
    TIniFileExt ini(dir_.Write("t.ini",
                               "[Config]\n"
                               "TabSpace=  12  ; Spaltenbreite\n"
                               "Half=1.5\n"
                               "Hex=$1F\n"
                               "Empty=\n"
                               "Word=acht\n"
                               "On=1 ja\n"
                               "Big=256\n"
                               "Off=0\n"));
    EXPECT_EQ(ini.ReadInteger("Config", "TabSpace", 8), 12);
    // A word that is not wholly an integer gives the default, not its leading digits: 1.5 reads as
    // 8, not 1.
    EXPECT_EQ(ini.ReadInteger("Config", "Half", 8), 8);
    // A leading $ marks hexadecimal: 1 * 16 + 15 = 31.
    EXPECT_EQ(ini.ReadInteger("Config", "Hex", 8), 31);
    EXPECT_EQ(ini.ReadInteger("Config", "Empty", 8), 8);
    EXPECT_EQ(ini.ReadInteger("Config", "Word", 8), 8);
    EXPECT_EQ(ini.ReadInteger("Config", "Missing", 8), 8);
    EXPECT_TRUE(ini.ReadBool("Config", "On", false));
    // 256 is 0x100, whose low byte is 0, so the result is false although the default is true.
    EXPECT_FALSE(ini.ReadBool("Config", "Big", true));  // only the lowest 8 bits count
    EXPECT_FALSE(ini.ReadBool("Config", "Off", true));
    EXPECT_TRUE(ini.ReadBool("Config", "Word", true));
    EXPECT_FALSE(ini.ReadBool("Config", "Missing", false));
    // The overrides are what a caller through the base class gets too.
    const platform::ProfileFile& base = ini;
    EXPECT_EQ(base.ReadInteger("Config", "TabSpace", 8), 12);
}

TEST_F(IniFileExt, RealsRoundTripUnderPointAndComma) {
    for (char decimal : {'.', ','}) {
        SetDecimalChar(decimal);
        TIniFileExt ini(dir_.File(std::string("r") + decimal + ".ini"));
        ini.WriteReal("Config", "PaperHeight", 29.6, 6, 1);
        ini.WriteReal("Config", "LeftMargin", 2, 5, 2);
        // Width 6 with one decimal pads 29.6 by two blanks, and width 5 with two decimals pads
        // 2.00 by one. The reads below have to get past these blanks.
        EXPECT_EQ(ScratchDir::Read(ini.FileName()), std::string("[Config]\nPaperHeight=  29") +
                                                        decimal + "6\nLeftMargin= 2" + decimal +
                                                        "00\n");
        EXPECT_DOUBLE_EQ(ini.ReadReal("Config", "PaperHeight", 0), 29.6);
        EXPECT_DOUBLE_EQ(ini.ReadReal("Config", "LeftMargin", 0), 2.0);
    }
    TIniFileExt ini(dir_.Write("mixed.ini", "[P]\nA=21,0\nB=21.0 cm\nC=x\n"));
    SetDecimalChar(',');
    EXPECT_DOUBLE_EQ(ini.ReadReal("P", "A", 0), 21.0);
    EXPECT_DOUBLE_EQ(ini.ReadReal("P", "B", 0), 21.0);  // a point reads on any system
    EXPECT_DOUBLE_EQ(ini.ReadReal("P", "C", 7.5), 7.5);
    SetDecimalChar('.');
    // A comma counts only while it is the decimal character, so under the point "21,0" is no
    // number and the default 7.5 comes back.
    EXPECT_DOUBLE_EQ(ini.ReadReal("P", "A", 7.5), 7.5);
    EXPECT_DOUBLE_EQ(ini.ReadReal("P", "B", 0), 21.0);
}

}  // namespace
}  // namespace common
