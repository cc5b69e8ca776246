#include "common/render/handed_process.h"

#include "common/render/render_process.h"
#include "platform/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace common::render {
namespace {

const std::string kProgram = RENDER_PROCESS_EXE;

// The first message of a process, waited for at most a few seconds.
Message FirstMessage(RenderProcess& process) {
    Message message;
    const auto started = std::chrono::steady_clock::now();
    const RenderProcess::Wait got = process.Next(message, [&] {
        if (std::chrono::steady_clock::now() - started > std::chrono::seconds(20)) process.Kill();
    });
    EXPECT_EQ(got, RenderProcess::Wait::Message);
    return message;
}

// The address-space limit the system holds for `pid` ("Max address space" in its limits); an
// address sanitizer sets none.
[[maybe_unused]] std::string AddressSpaceLimit(pid_t pid) {
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    std::string line;
    while (std::getline(limits, line))
        if (line.rfind("Max address space", 0) == 0) {
            std::istringstream fields(line.substr(17));
            std::string soft;
            fields >> soft;
            return soft;
        }
    return {};
}

// A field of /proc/PID/status, such as the cores the process may run on.
std::string StatusField(pid_t pid, const std::string& name) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(name + ":", 0) == 0)
            return line.substr(line.find_first_not_of(" \t", name.size() + 1));
    return {};
}

// Until the child `pid` has ended, without collecting it.
void WaitUntilEnded(pid_t pid) {
    for (std::string stat = " "; !stat.empty() && stat.find(") Z") == std::string::npos;) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::getline(in, stat);
        usleep(1000);
    }
}

TEST(HandedProcess, IsTakenOverWithTheLimitsOfTheProcessThatUsesIt) {
    platform::testing::ScratchDir scratch;
    // A path with blanks in it, as a user's installation may have.
    const std::filesystem::path folder = scratch.path() / "suite with blanks";
    std::filesystem::create_directory(folder);
    const std::string program = (folder / "render-process").string();
    std::filesystem::create_symlink(kProgram, program);

    ASSERT_TRUE(HandOnRenderProcess(program));
    const char* named = std::getenv(kHandedProcessVariable);
    ASSERT_NE(named, nullptr);
    const pid_t handed = static_cast<pid_t>(std::stol(named));
    TakeOverRenderProcess();
    EXPECT_EQ(std::getenv(kHandedProcessVariable), nullptr) << "left for the next process";

    RenderLimits limits;
    limits.memoryBytes = std::uint64_t{3000} << 20;
    RenderProcess process(program, limits);
    EXPECT_EQ(process.Pid(), handed);
    EXPECT_EQ(FirstMessage(process).type, Msg::Created);
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(AddressSpaceLimit(handed), std::to_string(limits.memoryBytes));
#endif
    // Started away from this process's core, it has taken back all of this process's cores.
    EXPECT_EQ(StatusField(handed, "Cpus_allowed_list"), StatusField(getpid(), "Cpus_allowed_list"));
    // Taken once: the next process is a process of its own.
    RenderProcess next(program, limits);
    EXPECT_NE(next.Pid(), handed);
    EXPECT_EQ(FirstMessage(next).type, Msg::Created);
}

// A program that cannot be executed is an error either way a process is started, with no
// child left behind, and nothing is handed on.
TEST(HandedProcess, AProgramThatCannotRunIsAnErrorAndHandsNothingOn) {
    platform::testing::ScratchDir scratch;
    const std::string missing = (scratch.path() / "render-process").string();
    for (const StartBy by : {StartBy::Spawn, StartBy::Fork}) {
        ProcessEnds ends;
        EXPECT_EQ(StartRenderProcess(missing, {}, ends, by), ENOENT);
        EXPECT_EQ(ends.pid, -1);
    }
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child is left";
    EXPECT_FALSE(HandOnRenderProcess(missing));
    EXPECT_EQ(std::getenv(kHandedProcessVariable), nullptr);
}

TEST(HandedProcess, GoneBeforeItIsUsedAnotherStartsInItsPlace) {
    ASSERT_TRUE(HandOnRenderProcess(kProgram));
    const pid_t handed = static_cast<pid_t>(std::stol(std::getenv(kHandedProcessVariable)));
    TakeOverRenderProcess();
    kill(handed, SIGKILL);
    WaitUntilEnded(handed);
    RenderProcess process(kProgram, RenderLimits{});
    EXPECT_NE(process.Pid(), handed);
    EXPECT_EQ(FirstMessage(process).type, Msg::Created);
    EXPECT_EQ(waitpid(handed, nullptr, WNOHANG), -1) << "the one that went is collected";

    // Gone before it is taken over: it is collected and its pipes are closed.
    ASSERT_TRUE(HandOnRenderProcess(kProgram));
    std::istringstream named(std::getenv(kHandedProcessVariable));
    pid_t early = -1;
    int requests = -1;
    int events = -1;
    named >> early >> requests >> events;
    kill(early, SIGKILL);
    WaitUntilEnded(early);
    TakeOverRenderProcess();
    EXPECT_FALSE(TakeHandedProcess(kProgram).has_value());
    EXPECT_EQ(fcntl(requests, F_GETFD), -1);
    EXPECT_EQ(fcntl(events, F_GETFD), -1);
    EXPECT_EQ(waitpid(early, nullptr, WNOHANG), -1);
}

TEST(HandedProcess, WhatIsNotAProcessOfThisProgramIsLeftAlone) {
    // A file's descriptor, open here, in place of a pipe.
    platform::testing::ScratchDir scratch;
    const int file = open(scratch.Write("f", "x").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    const std::string pipes = std::to_string(ends[1]) + " " + std::to_string(ends[0]) + " ";
    const std::string self = std::to_string(getpid()) + " ";
    const std::vector<std::string> values = {
        "",
        "garbage",
        "1 " + pipes + kProgram,   // not a child of this process
        self + pipes + kProgram,   // nor is this process itself
        "-1 " + pipes + kProgram,  // any child at all
        "0 " + pipes + kProgram,   // the process group
        self + std::to_string(file) + " " + std::to_string(ends[0]) + " " + kProgram,
        self + "0 1 " + kProgram,  // the standard streams
        self + pipes,              // no program
        self + std::to_string(ends[0]) + " " + std::to_string(ends[0]) + " " + kProgram,
    };
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        setenv(kHandedProcessVariable, value.c_str(), 1);
        TakeOverRenderProcess();
        EXPECT_EQ(std::getenv(kHandedProcessVariable), nullptr);
        EXPECT_FALSE(TakeHandedProcess(kProgram).has_value());
        EXPECT_NE(fcntl(ends[0], F_GETFD), -1) << "a descriptor named was closed";
    }
    close(file);
    close(ends[0]);
    close(ends[1]);
}

TEST(HandedProcess, StartedFromAnotherProgramItIsNotTaken) {
    ASSERT_TRUE(HandOnRenderProcess(kProgram));
    TakeOverRenderProcess();
    EXPECT_FALSE(TakeHandedProcess(kProgram + ".other").has_value());
    const std::optional<HandedProcess> taken = TakeHandedProcess(kProgram);
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(fcntl(taken->requests, F_GETFD), FD_CLOEXEC) << "handed on to every child";
    // Its requests' end closed, it ends without a word.
    close(taken->requests);
    int status = 0;
    ASSERT_EQ(waitpid(taken->pid, &status, 0), taken->pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    close(taken->events);
}

}  // namespace
}  // namespace common::render
