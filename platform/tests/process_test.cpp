/*
 * Runs real programs to check how a command line is split, a program found in PATH, and a child
 * started, fed and waited for. StartWithPipe hands back a pid and the write end of the child's
 * standard input; the caller closes that end, passes the pid to WaitForChild, and DescribeExit
 * puts the resulting status into words. A program that cannot be started shows up as an InOutError
 * from the start call, not as an exit status. PATH and the handling of SIGPIPE belong to the whole
 * process, so tests that touch them can affect later ones.
 */
#include "platform/process.h"

#include "platform/io_error.h"
#include "platform/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace platform {
namespace {

using testing::ScratchDir;

struct SplitCase {
    const char* line;
    std::vector<std::string> args;
};

class SplitCommandLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, SplitsAsTheCRuntime) {
    EXPECT_EQ(SplitCommandLine(GetParam().line), GetParam().args);
}

// A backslash is special only before a quote: a\b and c\\d stay as they are, while a\"b gives a"b.
// Inside quotes a doubled quote stands for one, and a quote left open runs to the end of the line.
// The last case shows that variables, semicolons and stars are passed on as plain text.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCommandLineTest,
    ::testing::Values(SplitCase{"", {}}, SplitCase{"   \t ", {}},
                      SplitCase{"lp  -d\tlaser", {"lp", "-d", "laser"}},
                      SplitCase{"a \"b c\" d", {"a", "b c", "d"}},
                      SplitCase{"a\"b c\"d", {"ab cd"}}, SplitCase{"\"\"", {""}},
                      SplitCase{"a \"\" b", {"a", "", "b"}}, SplitCase{"\"open", {"open"}},
                      SplitCase{R"(a\b c\\d)", {R"(a\b)", R"(c\\d)"}},
                      SplitCase{R"(a\"b)", {R"(a"b)"}}, SplitCase{R"("a\\" b)", {R"(a\)", "b"}},
                      SplitCase{R"("say ""hi""")", {R"(say "hi")"}},
                      SplitCase{"$HOME;rm *", {"$HOME;rm", "*"}}));

// Sets PATH for one test and puts the old value back.
class PathGuard {
public:
    explicit PathGuard(const std::string& path) {
        // Copied into a string before setenv, which may make the pointer from getenv invalid. The
        // pointer is null when PATH is not set, and a string cannot be built from that.
        if (const char* old = std::getenv("PATH")) old_ = old;
        ::setenv("PATH", path.c_str(), 1);
    }
    ~PathGuard() { ::setenv("PATH", old_.c_str(), 1); }

private:
    std::string old_;
};

TEST(FindProgram, LooksUpBareNamesInPathAsAShellDoes) {
    ScratchDir dir;
    const std::string first = dir.File("first"), second = dir.File("second");
    std::filesystem::create_directories(first);
    std::filesystem::create_directories(second);
    dir.Write("first/tool", "");  // not executable: passed over
    dir.Write("second/tool", "#!/bin/sh\n");
    ::chmod(dir.File("second/tool").c_str(), 0755);
    std::filesystem::create_directories(dir.File("first/dir-tool"));  // a folder: passed over
    // The folder with the unusable entries comes first, so finding second/tool proves that the
    // search goes on past them.
    PathGuard path(first + ":" + second);
    EXPECT_EQ(FindProgram("tool"), dir.File("second/tool"));
    EXPECT_EQ(FindProgram("dir-tool"), "");
    EXPECT_EQ(FindProgram("missing"), "");
    EXPECT_EQ(FindProgram(""), "");
    // A name with a "/" is taken as it stands, not searched.
    EXPECT_EQ(FindProgram(dir.File("second/tool")), dir.File("second/tool"));
    // The slash keeps this name from being joined to the folders of PATH; it would have to exist
    // below the working folder.
    EXPECT_EQ(FindProgram("second/tool"), "");
}

TEST(StartWithPipe, FeedsTheStandardInputAndReportsTheEnd) {
    ScratchDir dir;
    const std::string out = dir.File("copy");
    const PipedChild child = StartWithPipe({"cp", "/dev/stdin", out});
    ASSERT_GT(child.pid, 0);
    // Four bytes fit into the pipe's buffer, so this write cannot block even if cp has not begun
    // to read.
    ASSERT_EQ(::write(child.stdinFd, "abc\n", 4), 4);
    ::close(child.stdinFd);
    // cp reads until its input ends, which happens only once the write end is closed. Waiting
    // before closing would leave both processes waiting for each other.
    EXPECT_TRUE(WaitForChild(child.pid, "cp").Ok());
    EXPECT_EQ(ScratchDir::ReadFile(out), "abc\n");

    const PipedChild failing = StartWithPipe({"sh", "-c", "exit 3"});
    ::close(failing.stdinFd);
    const ExitStatus status = WaitForChild(failing.pid, "sh");
    EXPECT_FALSE(status.Ok());
    EXPECT_EQ(DescribeExit(status), "exit status 3");
    EXPECT_EQ(DescribeExit(status, Language::German), "Exit-Status 3");
}

TEST(StartWithPipe, AProgramThatIsNotThereIsAnErrorOfTheCall) {
    try {
        StartWithPipe({"no-such-program-of-the-suite"});
        FAIL() << "started";
    } catch (const InOutError& e) {
        EXPECT_EQ(e.code(), ENOENT);
        EXPECT_NE(std::string(e.what()).find("no-such-program-of-the-suite"), std::string::npos);
    }
    EXPECT_THROW(StartWithPipe({}), InOutError);
}

TEST(StartWithPipe, TheChildHasTheDefaultBrokenPipeBehaviour) {
    // An ignored signal stays ignored across fork and exec, so StartWithPipe has to set the
    // default again for the child; the setting of this process does not matter to it then.
    IgnoreBrokenPipes();
    // yes writes into a pipe that head closes: with SIGPIPE ignored it would run forever.
    const PipedChild child = StartWithPipe({"sh", "-c", "yes | head -c 1 >/dev/null"});
    ::close(child.stdinFd);
    EXPECT_TRUE(WaitForChild(child.pid, "sh").Ok());
}

TEST(DescribeExit, NamesTheSignal) {
    const PipedChild child = StartWithPipe({"sh", "-c", "kill -TERM $$"});
    ::close(child.stdinFd);
    // The shell sends the signal to itself, so the status carries a signal number instead of an
    // exit code.
    const ExitStatus status = WaitForChild(child.pid, "sh");
    EXPECT_FALSE(status.exited);
    EXPECT_EQ(status.signal, SIGTERM);
    // Only the start of the text is compared, because the words in the brackets come from the
    // system and may differ.
    EXPECT_EQ(DescribeExit(status).rfind("signal 15 (", 0), 0u) << DescribeExit(status);
    // The system's description is English: a German message names the signal instead.
    EXPECT_EQ(DescribeExit(status, Language::German), "Signal 15 (SIGTERM)");
}

TEST(StartDetached, RunsInItsOwnSessionAndFolderWithoutBeingWaitedFor) {
    ScratchDir dir;
    // Field 6 of the stat file is the session id, and pwd -P prints the folder with links
    // resolved. The file called done appears only after cat has met the end of its input, so an
    // inherited open terminal would show up as a hang.
    const int pid = StartDetached(
        {"sh", "-c",
         "cut -d' ' -f6 /proc/$$/stat > session; pwd -P > where; cat > input; mv input done"},
        dir.path().string());
    ASSERT_GT(pid, 0);
    // The child is ours to reap here; a launcher ends and leaves that to the system.
    EXPECT_TRUE(WaitForChild(pid, "sh").Ok());
    EXPECT_EQ(ScratchDir::ReadFile(dir.File("where")),
              std::filesystem::canonical(dir.path()).string() + "\n");
    // A process that starts a session is its leader, and the session id is then its own pid.
    EXPECT_EQ(std::atoi(ScratchDir::ReadFile(dir.File("session")).c_str()), pid);
    EXPECT_EQ(ScratchDir::ReadFile(dir.File("done")), "");  // stdin was /dev/null
}

TEST(StartDetached, AMissingProgramOrFolderIsAnErrorOfTheCall) {
    EXPECT_THROW(StartDetached({"no-such-program-of-the-suite"}), InOutError);
    EXPECT_THROW(StartDetached({"true"}, "/no/such/folder"), InOutError);
    EXPECT_THROW(StartDetached({}), InOutError);
}

// What IgnoreBrokenPipes changes, seen in a child process of the test.
int WriteToClosedPipe(bool ignore) {
    const pid_t pid = ::fork();
    // The child inherits the signal setting of the test process, which an earlier test may have
    // changed, so it starts from the default. Working in a child also lets the test survive the
    // signal and look at it.
    if (pid == 0) {
        ::signal(SIGPIPE, SIG_DFL);
        if (ignore) IgnoreBrokenPipes();
        int fds[2];
        // _exit ends the child without running the exit handlers or flushing the output buffers it
        // shares with the test process by copy. Code 10 means no pipe, 11 a write that did not
        // fail with EPIPE.
        if (::pipe(fds) != 0) ::_exit(10);
        ::close(fds[0]);
        const ssize_t n = ::write(fds[1], "x", 1);
        ::_exit(n < 0 && errno == EPIPE ? 0 : 11);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // This is the raw wait status, to be taken apart with the W macros.
    return status;
}

TEST(IgnoreBrokenPipes, AWriteToAGoneReaderComesBackAsEpipe) {
    const int ignored = WriteToClosedPipe(true);
    EXPECT_TRUE(WIFEXITED(ignored) && WEXITSTATUS(ignored) == 0);
    const int plain = WriteToClosedPipe(false);
    EXPECT_TRUE(WIFSIGNALED(plain) && WTERMSIG(plain) == SIGPIPE);
}

}  // namespace
}  // namespace platform
