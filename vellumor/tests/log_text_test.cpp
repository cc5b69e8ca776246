#include "vellumor/log_text.h"

#include <gtest/gtest.h>

namespace vellumor {
namespace {

struct LogCase {
    std::vector<std::string> texts;  // handed to the log in turn
    std::vector<std::string> lines;  // the log afterwards
};

class AppendLogTest : public ::testing::TestWithParam<LogCase> {};

TEST_P(AppendLogTest, BreaksAtLineFeedsOnly) {
    std::vector<std::string> lines;
    for (const std::string& text : GetParam().texts) AppendLogLines(lines, text);
    EXPECT_EQ(lines, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, AppendLogTest,
    ::testing::Values(LogCase{{"abc"}, {"abc"}}, LogCase{{"abc\n"}, {"abc", ""}},
                      LogCase{{"a\nb"}, {"a", "b"}},
                      LogCase{{"ab", "cd\n", "e"}, {"abcd", "e"}},  // an open line continues
                      LogCase{{"\n\n"}, {"", "", ""}},
                      LogCase{{"a\r\nb"}, {"a\r", "b"}},  // carriage returns stay in the line
                      LogCase{{"x\ry"}, {"x\ry"}}, LogCase{{""}, {}},
                      LogCase{{"out\n", "err: ", "more\n"}, {"out", "err: more", ""}}));

TEST(SplitLogText, MarksTheLineFeeds) {
    const std::vector<LogPiece> pieces = SplitLogText("one\ntwo");
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].text, "one");
    EXPECT_TRUE(pieces[0].newLine);
    EXPECT_EQ(pieces[1].text, "two");
    EXPECT_FALSE(pieces[1].newLine);
}

TEST(LogString, ReadsWindows1252) {
    EXPECT_EQ(LogString("\x80 \xe4\x93q\x94"), QString::fromUtf8("€ ä“q”"));
}

}  // namespace
}  // namespace vellumor
