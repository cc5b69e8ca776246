#include "common/render/handed_process.h"

#include "common/render/render_process.h"
#include "platform/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

// The processes the environment's value names.
std::vector<HandedProcess> Named(const std::string& value) {
    std::istringstream in(value);
    int count = 0;
    in >> count;
    std::vector<HandedProcess> named(static_cast<std::size_t>(std::max(count, 0)));
    for (HandedProcess& p : named) in >> p.pid >> p.requests >> p.events >> p.status;
    return named;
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

    ASSERT_TRUE(HandOnRenderProcesses(program, 1));
    const char* named = std::getenv(kHandedProcessVariable);
    ASSERT_NE(named, nullptr);
    const pid_t handed = Named(named).front().pid;
    TakeOverRenderProcesses();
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

// A program that cannot be executed is an error when it is spawned; handed on, it is found
// out as the processes are taken over, and none is taken. No child is left behind.
TEST(HandedProcess, AProgramThatCannotRunIsNotTakenOver) {
    platform::testing::ScratchDir scratch;
    const std::string missing = (scratch.path() / "render-process").string();
    ProcessEnds ends;
    EXPECT_EQ(StartRenderProcess(missing, {}, ends), ENOENT);
    EXPECT_EQ(ends.pid, -1);
    ASSERT_TRUE(HandOnRenderProcesses(missing, 3));
    const std::vector<HandedProcess> named = Named(std::getenv(kHandedProcessVariable));
    ASSERT_EQ(named.size(), 3u);
    TakeOverRenderProcesses();
    EXPECT_FALSE(TakeHandedProcess(missing).has_value());
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child is left";
    for (const HandedProcess& p : named)
        for (int fd : {p.requests, p.events, p.status}) EXPECT_EQ(fcntl(fd, F_GETFD), -1);
}

TEST(HandedProcess, GoneBeforeItIsUsedAnotherStartsInItsPlace) {
    ASSERT_TRUE(HandOnRenderProcesses(kProgram, 1));
    const pid_t handed = Named(std::getenv(kHandedProcessVariable)).front().pid;
    TakeOverRenderProcesses();
    kill(handed, SIGKILL);
    WaitUntilEnded(handed);
    RenderProcess process(kProgram, RenderLimits{});
    EXPECT_NE(process.Pid(), handed);
    EXPECT_EQ(FirstMessage(process).type, Msg::Created);
    EXPECT_EQ(waitpid(handed, nullptr, WNOHANG), -1) << "the one that went is collected";

    // Gone before it is taken over: it is collected and its pipes are closed.
    ASSERT_TRUE(HandOnRenderProcesses(kProgram, 1));
    const HandedProcess early = Named(std::getenv(kHandedProcessVariable)).front();
    kill(early.pid, SIGKILL);
    WaitUntilEnded(early.pid);
    TakeOverRenderProcesses();
    EXPECT_FALSE(TakeHandedProcess(kProgram).has_value());
    for (int fd : {early.requests, early.events, early.status}) EXPECT_EQ(fcntl(fd, F_GETFD), -1);
    EXPECT_EQ(waitpid(early.pid, nullptr, WNOHANG), -1);
}

TEST(HandedProcess, WhatIsNotAProcessOfThisProgramIsLeftAlone) {
    // A file's descriptor, open here, in place of a pipe.
    platform::testing::ScratchDir scratch;
    const int file = open(scratch.Write("f", "x").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    int status[2];
    ASSERT_EQ(pipe2(status, O_CLOEXEC), 0);
    const std::string exec = std::to_string(status[0]) + " ";
    const std::string pipes = std::to_string(ends[1]) + " " + std::to_string(ends[0]) + " " + exec;
    const std::string self = std::to_string(getpid()) + " ";
    const std::vector<std::string> values = {
        "",
        "garbage",
        "1 1 " + pipes + kProgram,       // not a child of this process
        "1 " + self + pipes + kProgram,  // nor is this process itself
        "1 -1 " + pipes + kProgram,      // any child at all
        "1 0 " + pipes + kProgram,       // the process group
        "1 " + self + std::to_string(file) + " " + std::to_string(ends[0]) + " " + exec + kProgram,
        "1 " + self + std::to_string(ends[1]) + " " + std::to_string(ends[0]) + " " +
            std::to_string(file) + " " + kProgram,
        "1 " + self + "0 1 2 " + kProgram,  // the standard streams
        "1 " + self + pipes,                // no program
        "1 " + self + std::to_string(ends[0]) + " " + std::to_string(ends[0]) + " " + exec +
            kProgram,
        "0 " + kProgram,                     // none
        "2 " + self + pipes + kProgram,      // fewer than counted
        "99999 " + self + pipes + kProgram,  // more than any machine has cores
    };
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        setenv(kHandedProcessVariable, value.c_str(), 1);
        TakeOverRenderProcesses();
        EXPECT_EQ(std::getenv(kHandedProcessVariable), nullptr);
        EXPECT_FALSE(TakeHandedProcess(kProgram).has_value());
        EXPECT_NE(fcntl(ends[0], F_GETFD), -1) << "a descriptor named was closed";
    }
    close(file);
    for (int fd : {ends[0], ends[1], status[0], status[1]}) close(fd);
}

// Several are started side by side and taken in turn, one for each render process; those not
// taken are ended once the program has all it needs, and collected.
TEST(HandedProcess, SeveralAreTakenInTurnAndTheRestReleased) {
    ASSERT_TRUE(HandOnRenderProcesses(kProgram, 3));
    const std::vector<HandedProcess> named = Named(std::getenv(kHandedProcessVariable));
    ASSERT_EQ(named.size(), 3u);
    TakeOverRenderProcesses();
    RenderProcess first(kProgram, RenderLimits{});
    EXPECT_EQ(first.Pid(), named[0].pid);
    RenderProcess second(kProgram, RenderLimits{});
    EXPECT_EQ(second.Pid(), named[1].pid);
    EXPECT_EQ(FirstMessage(first).type, Msg::Created);
    EXPECT_EQ(FirstMessage(second).type, Msg::Created);
    ReleaseHandedProcesses();
    WaitUntilEnded(named[2].pid);  // ended; collected here if the release found it still going
    waitpid(named[2].pid, nullptr, WNOHANG);
    EXPECT_EQ(waitpid(named[2].pid, nullptr, WNOHANG), -1) << "the one left is collected";
    EXPECT_EQ(fcntl(named[2].requests, F_GETFD), -1);
    EXPECT_EQ(fcntl(named[2].events, F_GETFD), -1);
    RenderProcess own(kProgram, RenderLimits{});
    EXPECT_EQ(FirstMessage(own).type, Msg::Created);

    // A process named twice is taken once.
    ASSERT_TRUE(HandOnRenderProcesses(kProgram, 1));
    const HandedProcess p = Named(std::getenv(kHandedProcessVariable)).front();
    const std::string triple = std::to_string(p.pid) + " " + std::to_string(p.requests) + " " +
                               std::to_string(p.events) + " " + std::to_string(p.status);
    setenv(kHandedProcessVariable, ("2 " + triple + " " + triple + " " + kProgram).c_str(), 1);
    TakeOverRenderProcesses();
    EXPECT_TRUE(TakeHandedProcess(kProgram).has_value());
    EXPECT_FALSE(TakeHandedProcess(kProgram).has_value());
    kill(p.pid, SIGKILL);
    waitpid(p.pid, nullptr, 0);
    close(p.requests);
    close(p.events);
}

TEST(HandedProcess, StartedFromAnotherProgramItIsNotTaken) {
    ASSERT_TRUE(HandOnRenderProcesses(kProgram, 1));
    TakeOverRenderProcesses();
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
