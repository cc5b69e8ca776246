#include "vellumor/log_text.h"

#include <gtest/gtest.h>

namespace vellumor {
namespace {

struct LogCase {
    std::vector<std::string> texts;  // handed to the log in turn
    std::vector<std::string> lines;  // the log afterwards
};

class LogBreakerTest : public ::testing::TestWithParam<LogCase> {};

// The lines the pieces make, as the log lays them.
TEST_P(LogBreakerTest, BreaksAtLineEnds) {
    LogBreaker breaker;
    std::vector<std::string> lines;
    for (const std::string& text : GetParam().texts)
        for (const LogPiece& piece : breaker.Split(text)) {
            if (lines.empty()) lines.emplace_back();
            lines.back() += piece.text;
            if (piece.newLine) lines.emplace_back();
        }
    EXPECT_EQ(lines, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, LogBreakerTest,
    ::testing::Values(LogCase{{"abc"}, {"abc"}}, LogCase{{"abc\n"}, {"abc", ""}},
                      LogCase{{"a\nb"}, {"a", "b"}},
                      LogCase{{"ab", "cd\n", "e"}, {"abcd", "e"}},  // an open line continues
                      LogCase{{"\n\n"}, {"", "", ""}}, LogCase{{"a\r\nb"}, {"a", "b"}},
                      LogCase{{"x\ry"}, {"x", "y"}},        // a lone return ends the line
                      LogCase{{"a\r", "\nb"}, {"a", "b"}},  // CR LF split between texts
                      LogCase{{"a\r", "", "\nb"}, {"a", "b"}},
                      LogCase{{"a\r", "b\n"}, {"a", "b", ""}}, LogCase{{"\r\r\n"}, {"", "", ""}},
                      LogCase{{""}, {}},
                      LogCase{{"out\n", "err: ", "more\n"}, {"out", "err: more", ""}}));

TEST(LogString, ReadsWindows1252) {
    EXPECT_EQ(LogString("\x80 \xe4\x93q\x94"), QString::fromUtf8("€ ä“q”"));
}

}  // namespace
}  // namespace vellumor
