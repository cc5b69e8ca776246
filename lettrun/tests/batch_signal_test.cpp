// A batch run told to terminate (SIGTERM, or SIGINT from the terminal) ends between two lines
// and removes the hidden PDF it was writing, then dies of the signal as a script expects.
#include "platform/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using platform::testing::ScratchDir;

std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    return names;
}

TEST(LettrunBatchSignal, ATerminatedRunLeavesNoPartialPdf) {
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        ScratchDir home;
        const std::string pdf = home.File("pdf");
        fs::create_directory(pdf);
        {
            std::ofstream text(home.File("lang.txt"));
            for (int i = 0; i < 200000; ++i) text << "Zeile " << i << " eines langen Textes\n";
        }
        const std::string homeVar = "HOME=" + home.path().string();
        const std::string configVar = "XDG_CONFIG_HOME=" + home.File(".config");
        std::vector<std::string> env = {homeVar, configVar, "QT_QPA_PLATFORM=offscreen"};
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            if (!v.starts_with("HOME=") && !v.starts_with("XDG_CONFIG_HOME=") &&
                !v.starts_with("QT_QPA_PLATFORM="))
                env.push_back(v);
        }
        std::vector<std::string> args = {LETTRUN_PROGRAM,      "--print", "--pdf-dir", pdf, "--dir",
                                         home.path().string(), "lang.txt"};
        std::vector<char*> argv, envp;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        // The signals as a shell's foreground job has them, whatever the test runner set.
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t set;
        sigemptyset(&set);
        posix_spawnattr_setsigmask(&attr, &set);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGINT);
        posix_spawnattr_setsigdefault(&attr, &set);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        pid_t pid = -1;
        ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, &attr, argv.data(), envp.data()), 0);
        posix_spawnattr_destroy(&attr);

        // Once the hidden document is begun, the run is held while the signal is sent, so
        // that it is certainly still writing when the signal comes.
        while (Entries(pdf).empty()) ::usleep(1000);
        ASSERT_EQ(::kill(pid, SIGSTOP), 0);
        const std::vector<std::string> during = Entries(pdf);
        ASSERT_EQ(during.size(), 1u);
        ASSERT_TRUE(during[0].starts_with(".lettrun-")) << during[0] << ": printed already";
        ASSERT_EQ(::kill(pid, sig), 0);
        ASSERT_EQ(::kill(pid, SIGCONT), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(Entries(pdf), std::vector<std::string>{});
    }
}

}  // namespace
