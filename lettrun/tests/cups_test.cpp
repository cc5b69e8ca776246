// Printing through a real CUPS: a cupsd of the test's own (private configuration, spool and
// socket, so it runs beside other tests and needs no rights), with queues whose backend
// writes each job into a file, read back afterwards. Lettrun prints a text file to a queue
// through QPrinter; Dorrith sends a PostScript file through a "|lp -d QUEUE -o raw" port.
#include "lettrun/tests/shell.h"
#include "platform/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using lettrun::testing::Capture;
using lettrun::testing::Quote;
using lettrun::testing::Shell;
using platform::testing::ScratchDir;

// The backend of the test queues: "capture:/path" writes the job into /path, whole or not
// at all.
constexpr const char* kCaptureBackend = R"(#!/bin/sh
if [ $# -eq 0 ]; then echo 'file capture "Unknown" "Capture"'; exit 0; fi
out="${DEVICE_URI#capture:}"
if [ -n "$6" ]; then cat "$6" > "$out.part"; else cat > "$out.part"; fi &&
  chmod 644 "$out.part" && mv "$out.part" "$out"
)";

// A cupsd on a folder of its own, stopped and removed with the object.
class PrivateCups {
public:
    PrivateCups() {
        // The socket path must stay short: a folder right under /tmp.
        std::string templ = "/tmp/lcups-XXXXXX";
        if (!mkdtemp(templ.data())) {
            why_ = "mkdtemp failed";
            return;
        }
        dir_ = templ;
        // cupsd as root runs the backends as "lp", who must reach the folder and the output.
        chmod(dir_.c_str(), 0755);
        for (const char* sub : {"spool", "tmp", "cache", "state", "log", "out", "bin/backend"})
            fs::create_directories(dir_ + "/" + sub);
        for (const char* sub : {"filter", "daemon", "cgi-bin", "monitor", "notifier"})
            fs::create_symlink(std::string("/usr/lib/cups/") + sub, dir_ + "/bin/" + sub);
        ScratchDir::WriteFile(dir_ + "/bin/backend/capture", kCaptureBackend);
        chmod((dir_ + "/bin/backend/capture").c_str(), 0755);
        std::string user;
        if (geteuid() == 0) {
            if (const passwd* lp = getpwnam("lp")) {
                if (chown((dir_ + "/out").c_str(), lp->pw_uid, lp->pw_gid) != 0) {
                    why_ = "chown of the output folder failed";
                    return;
                }
            }
        } else {
            const passwd* pw = getpwuid(geteuid());
            const group* gr = getgrgid(getegid());
            if (!pw || !gr) {
                why_ = "no name for this user or group";
                return;
            }
            user = std::string("User ") + pw->pw_name + "\nGroup " + gr->gr_name + "\n";
        }
        ScratchDir::WriteFile(dir_ + "/cupsd.conf",
                              "Listen " + Socket() +
                                  "\nLogLevel info\nWebInterface No\nBrowsing Off\n"
                                  "DefaultAuthType None\n<Location />\n  Order allow,deny\n"
                                  "  Allow all\n</Location>\n<Policy default>\n  <Limit All>\n"
                                  "    Order deny,allow\n  </Limit>\n</Policy>\n");
        ScratchDir::WriteFile(
            dir_ + "/cups-files.conf",
            "ServerRoot " + dir_ + "\nServerBin " + dir_ +
                "/bin\nDataDir /usr/share/cups\nRequestRoot " + dir_ + "/spool\nTempDir " + dir_ +
                "/tmp\nCacheDir " + dir_ + "/cache\nStateDir " + dir_ + "/state\nErrorLog " + dir_ +
                "/log/error_log\nAccessLog " + dir_ + "/log/access_log\nPageLog " + dir_ +
                "/log/page_log\nPrintcap /dev/null\n" + user);
        Start();
    }

    ~PrivateCups() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status;
            waitpid(pid_, &status, 0);
        }
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    bool Ok() const { return why_.empty(); }
    const std::string& Why() const { return why_; }
    std::string Socket() const { return dir_ + "/sock"; }
    std::string Env() const { return "CUPS_SERVER=" + Quote(Socket()); }
    std::string Out(const std::string& name) const { return dir_ + "/out/" + name; }

    // A queue that writes every job into Out(file).
    bool AddQueue(const std::string& name, const std::string& file) {
        return Shell(Env() + " lpadmin -p " + name + " -E -v capture:" + Out(file) +
                     " -m raw >/dev/null 2>&1") == 0;
    }

    // Waits until `file` holds a whole job.
    static bool WaitFor(const std::string& file) {
        for (int i = 0; i < 600; ++i) {
            if (fs::exists(file)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

private:
    void Start() {
        const std::string log = dir_ + "/log/cupsd.out";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const std::string conf = dir_ + "/cupsd.conf", files = dir_ + "/cups-files.conf";
        std::vector<std::string> args = {"cupsd", "-f", "-c", conf, "-s", files};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawnp(&pid_, "cupsd", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            pid_ = -1;
            why_ = "cupsd cannot be started (is cups-daemon installed?)";
            return;
        }
        for (int i = 0; i < 300; ++i) {
            if (Shell(Env() + " lpstat -r >/dev/null 2>&1") == 0 &&
                Capture(Env() + " lpstat -r 2>/dev/null").find("not") == std::string::npos)
                return;
            int status;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        why_ = "cupsd did not come up: " + ScratchDir::ReadFile(log) +
               ScratchDir::ReadFile(dir_ + "/log/error_log").substr(0, 2000);
    }

    std::string dir_;
    std::string why_;
    pid_t pid_ = -1;
};

class CupsPrinting : public ::testing::Test {
protected:
    void SetUp() override {
        if (!cups.Ok()) {
            std::fprintf(stderr, "\n*** CUPS TEST SKIPPED: %s ***\n\n", cups.Why().c_str());
            GTEST_SKIP() << "no private cupsd: " << cups.Why();
        }
    }
    // Runs `program` with the private CUPS and a home of its own.
    int Run(const std::string& program, const std::string& args) {
        return Shell("cd " + Quote(home.path().string()) + " && " + cups.Env() +
                     " HOME=" + Quote(home.path().string()) + " XDG_CONFIG_HOME=" +
                     Quote(home.File(".config")) + " QT_QPA_PLATFORM=offscreen " + program + " " +
                     args + " >" + Quote(home.File("out.log")) + " 2>&1");
    }

    PrivateCups cups;
    ScratchDir home;
};

TEST_F(CupsPrinting, TextFilePrintsThroughQPrinterIntoTheQueue) {
    ASSERT_TRUE(cups.AddQueue("lettrun-pdf", "lettrun.pdf"));
    const std::string licence = ScratchDir::ReadFile(SUITE_TESTDATA_DIR "/artistic.txt");
    home.Write("artistic.txt", licence);
    ASSERT_EQ(Run(LETTRUN_PROGRAM, "--print --printer lettrun-pdf --layout 2 artistic.txt"), 0)
        << ScratchDir::ReadFile(home.File("out.log"));
    const std::string pdf = cups.Out("lettrun.pdf");
    ASSERT_TRUE(PrivateCups::WaitFor(pdf));
    EXPECT_EQ(ScratchDir::ReadFile(pdf).substr(0, 5), "%PDF-");
    const std::string info = Capture("pdfinfo " + Quote(pdf));
    EXPECT_NE(info.find("Title:           " + home.File("artistic.txt")), std::string::npos)
        << info;
    const std::string text = Capture("pdftotext -layout " + Quote(pdf) + " -");
    EXPECT_NE(text.find("The \"Artistic License\""), std::string::npos);
    EXPECT_NE(text.find("-2-"), std::string::npos);
    EXPECT_NE(text.find("The End"), std::string::npos);
}

TEST_F(CupsPrinting, PostScriptGoesRawThroughAPrinterProgramPort) {
    ASSERT_TRUE(cups.AddQueue("dorrith-raw", "dorrith.ps"));
    fs::create_directories(home.File(".config/print-suite"));
    home.Write(".config/print-suite/ports.ini", "[Ports]\nLPT1=|lp -d dorrith-raw -o raw\n");
    home.Write("harbour.ps",
               ScratchDir::ReadFile(SUITE_SOURCE_DIR "/dorrith/tests/testdata/harbour.ps"));
    ASSERT_EQ(Run(DORRITH_PROGRAM, "--print --output LPT1 harbour.ps"), 0)
        << ScratchDir::ReadFile(home.File("out.log"));
    ASSERT_EQ(Run(DORRITH_PROGRAM, "--print --output job.ps harbour.ps"), 0);
    const std::string queued = cups.Out("dorrith.ps");
    ASSERT_TRUE(PrivateCups::WaitFor(queued));
    // The queue holds the job byte for byte as Dorrith writes it into a file.
    const std::string job = ScratchDir::ReadFile(home.File("job.ps"));
    ASSERT_FALSE(job.empty());
    EXPECT_TRUE(ScratchDir::ReadFile(queued) == job);
}

}  // namespace
