/*
 * Pins down how a command line is split into options, values and file names, which texts report a
 * wrong call in English and German, and which strings count as a number in a range. Most scans
 * share one small option table, and the wrong calls and the numbers run as tables of cases, so a
 * new rule usually needs just one more row.
 */
#include "platform/command_line.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using Args = std::vector<std::string>;

// The flag says whether an option takes a value: "print" refuses one, the other two require one.
const std::vector<OptionSpec> kOptions = {{"print", false}, {"output", true}, {"copies", true}};

TEST(ScanCommandLine, SplitsOptionsValuesAndPositionals) {
    const ScannedCommandLine c =
        ScanCommandLine({"--print", "a.ps", "--output=o.ps", "-draft.ps", "--copies", "3", "-",
                         "--copies=4", "--", "--print", "--x"},
                        kOptions);
    ASSERT_TRUE(c.Ok()) << c.error;
    EXPECT_TRUE(c.Has("print"));
    EXPECT_EQ(c.Value("output"), "o.ps");
    EXPECT_EQ(c.Value("copies"), "4");  // the last one counts
    EXPECT_FALSE(c.Value("missing"));
    // The "3" is missing here because --copies consumed it. A single dash does not make an option,
    // so "-draft.ps" and "-" stay file names, and after "--" even the undeclared --x is one
    // instead of an error.
    EXPECT_EQ(c.positional, (Args{"a.ps", "-draft.ps", "-", "--print", "--x"}));
    EXPECT_FALSE(c.help);
    // An empty value is still a value, unlike that of an option which was not given.
    EXPECT_EQ(ScanCommandLine({"--output="}, kOptions).Value("output"), "");
    // A value that looks like an option is still the value.
    EXPECT_EQ(ScanCommandLine({"--output", "--print"}, kOptions).Value("output"), "--print");
}

TEST(ScanCommandLine, HelpAndVersionAreStandard) {
    // The option table is empty here: both options work without being declared.
    EXPECT_TRUE(ScanCommandLine({"--help"}, {}).help);
    EXPECT_TRUE(ScanCommandLine({"--version"}, {}).version);
    EXPECT_FALSE(ScanCommandLine({"--help=1"}, {}).Ok());
    // rfind from position 0 tests for a prefix, so this holds whatever version number follows the
    // name.
    EXPECT_EQ(VersionText("dorrith").rfind("dorrith ", 0), 0u);
    EXPECT_EQ(VersionText("dorrith", "2.11"), "dorrith 2.11\n");
}

TEST(ScanCommandLine, ALoneFileIsOneFileAndNothingElse) {
    EXPECT_EQ(ScanCommandLine({"brief.ps"}, kOptions).LoneFile(), "brief.ps");
    EXPECT_EQ(ScanCommandLine({"--", "--brief.ps"}, kOptions).LoneFile(), "--brief.ps");
    // No file, two files, a file beside an option, beside --help and --version, and beside an
    // unknown option: in the last four there is exactly one file name, yet it must not count as a
    // lone file.
    for (const Args& args :
         {Args{}, Args{"a.ps", "b.ps"}, Args{"--print", "a.ps"}, Args{"--help", "a.ps"},
          Args{"--version", "a.ps"}, Args{"--colour", "a.ps"}})
        EXPECT_FALSE(ScanCommandLine(args, kOptions).LoneFile()) << args.size();
}

struct WrongCase {
    Args args;
    Language language;
    const char* error;
};

class ScanWrongCall : public ::testing::TestWithParam<WrongCase> {};

TEST_P(ScanWrongCall, SaysWhatIsWrongInTheProgramsLanguage) {
    EXPECT_EQ(ScanCommandLine(GetParam().args, kOptions, GetParam().language).error,
              GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScanWrongCall,
    ::testing::Values(WrongCase{{"--colour"}, Language::English, "unknown option --colour"},
                      WrongCase{{"--colour"}, Language::German, "unbekannte Option --colour"},
                      WrongCase{{"--print=1"}, Language::English, "option --print takes no value"},
                      WrongCase{{"--print=1"}, Language::German, "Option --print hat keinen Wert"},
                      WrongCase{{"a", "--output"}, Language::English, "--output needs a value"},
                      WrongCase{{"--output"}, Language::German, "--output braucht einen Wert"},
                      // The first fault is the one reported.
                      WrongCase{{"--x", "--y"}, Language::English, "unknown option --x"}));

TEST(NumberInRange, TakesAWholeNumberInTheRangeAndNothingElse) {
    struct Case {
        std::string text;
        int low, high;
        std::optional<int> value;
    };
    // Both ends belong to the range: 255 is taken and 256 is not. A minus sign is accepted but a
    // plus sign is not, and 99999999999 is beyond a 32-bit int, so it must be refused rather than
    // wrapped into some other number.
    const Case cases[] = {
        {"1", 1, 255, 1},    {"255", 1, 255, 255}, {"-7", -10, 10, -7}, {"0", 1, 255, {}},
        {"256", 1, 255, {}}, {"", 1, 255, {}},     {"+3", 1, 255, {}},  {" 3", 1, 255, {}},
        {"3 ", 1, 255, {}},  {"2x", 1, 255, {}},   {"1.5", 1, 255, {}}, {"99999999999", 1, 255, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberInRange(c.text, c.low, c.high), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace platform
