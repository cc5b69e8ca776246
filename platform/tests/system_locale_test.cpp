/*
 * Checks the decimal separator by running a helper program under a chosen locale and reading its
 * answer through a pipe, so the test process keeps its own locale. One test instead compares two
 * calls made in this process.
 */
#include "platform/system_locale.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>

namespace platform {
namespace {

// Runs the helper under the locale `name` and returns what it printed: the separator, then
// the name of the locale Qt saw.
std::string SeparatorUnder(const std::string& name) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string lcAll = "LC_ALL=" + name, lang = "LANG=" + name;
    // This is the helper's whole environment: nothing is inherited, so no other locale variable of
    // the caller can sway the result.
    char* env[] = {lcAll.data(), lang.data(), nullptr};
    char* argv[] = {const_cast<char*>(SUITE_DECIMAL_HELPER), nullptr};
    pid_t pid;
    const int rc = posix_spawn(&pid, SUITE_DECIMAL_HELPER, &actions, nullptr, argv, env);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must go before the loop, or read would never see the end of the
    // output and would block.
    close(fds[1]);
    std::string out;
    if (rc == 0) {
        std::array<char, 256> buf;
        ssize_t n;
        while ((n = read(fds[0], buf.data(), buf.size())) > 0) out.append(buf.data(), n);
        int status;
        waitpid(pid, &status, 0);
    }
    close(fds[0]);
    return out;
}

TEST(SystemDecimalSeparator, IsAPointUnderC) {
    // A failed pipe or spawn gives an empty string, whose substr is also empty, so the comparison
    // fails.
    EXPECT_EQ(SeparatorUnder("C.UTF-8").substr(0, 1), ".");
}

TEST(SystemDecimalSeparator, FollowsAGermanLocale) {
    const std::string out = SeparatorUnder("de_DE.UTF-8");
    if (out.find("de_DE") == std::string::npos)
        GTEST_SKIP() << "the locale de_DE.UTF-8 is not known here (helper saw: " << out << ")";
    EXPECT_EQ(out.substr(0, 1), ",");
}

TEST(SystemDecimalSeparator, IsReadOnce) {
    EXPECT_EQ(SystemDecimalSeparator(), SystemDecimalSeparator());
}

}  // namespace
}  // namespace platform
