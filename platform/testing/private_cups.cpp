#include "platform/testing/private_cups.h"

#include "platform/testing/scratch_dir.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

extern char** environ;

namespace platform::testing {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The back end of the test queues: "capture:/path" writes the job into /path, whole or not
// at all. The copies asked for go into /path.copies.
constexpr const char* kCaptureBackend = R"(#!/bin/sh
if [ $# -eq 0 ]; then echo 'file capture "Unknown" "Capture"'; exit 0; fi
out="${DEVICE_URI#capture:}"
printf '%s\n' "$4" > "$out.copies"
if [ -n "$6" ]; then cat "$6" > "$out.part"; else cat > "$out.part"; fi &&
  chmod 644 "$out.part" "$out.copies" && mv "$out.part" "$out"
)";

// Runs argv with `extra` added to the environment and its output thrown away; its exit
// status, -1 when it could not run or did not exit.
int Spawn(const std::vector<std::string>& argv, const std::string& extra,
          const std::string& log = "/dev/null", pid_t* started = nullptr) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back(extra);
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    argp.reserve(args.size() + 1);
    for (std::string& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    if (started) {
        *started = pid;
        return 0;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits until `name` is in `folder` (made or moved there), until `deadline`, looking at
// `stillHope` between the events; false when it did not come.
template <typename Hope>
bool WaitForName(const std::string& folder, const std::string& name, Clock::time_point deadline,
                 Hope stillHope) {
    const int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0) return false;
    inotify_add_watch(fd, folder.c_str(), IN_CREATE | IN_MOVED_TO);
    const std::string path = folder + "/" + name;
    bool found = false;
    while (!(found = fs::exists(path)) && stillHope()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        // Woken by an event in the folder; at the latest after a slice, to look at stillHope.
        if (poll(&p, 1, static_cast<int>(std::min<long long>(left, 200))) > 0) {
            char events[4096];
            while (read(fd, events, sizeof events) > 0) {
            }
        }
    }
    close(fd);
    return found;
}

// Whether a server accepts connections on the socket `path`.
bool Answers(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

}  // namespace

PrivateCups::PrivateCups() {
    // The socket path must stay short: a folder right under /tmp.
    std::string templ = "/tmp/pcups-XXXXXX";
    if (!mkdtemp(templ.data())) {
        why_ = "mkdtemp failed";
        return;
    }
    dir_ = templ;
    // cupsd as root runs the back ends as "lp", who must reach the folder and the output.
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
    ScratchDir::WriteFile(dir_ + "/cups-files.conf",
                          "ServerRoot " + dir_ + "\nServerBin " + dir_ +
                              "/bin\nDataDir /usr/share/cups\nRequestRoot " + dir_ +
                              "/spool\nTempDir " + dir_ + "/tmp\nCacheDir " + dir_ +
                              "/cache\nStateDir " + dir_ + "/state\nErrorLog " + dir_ +
                              "/log/error_log\nAccessLog " + dir_ + "/log/access_log\nPageLog " +
                              dir_ + "/log/page_log\nPrintcap /dev/null\n" + user);
    Start();
}

PrivateCups::~PrivateCups() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status;
        waitpid(pid_, &status, 0);
    }
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
}

int PrivateCups::Tool(const std::vector<std::string>& argv) const {
    return Spawn(argv, ServerVariable(), dir_ + "/log/tools.log");
}

bool PrivateCups::AddQueue(const std::string& name, const std::string& file) {
    return Tool({"lpadmin", "-p", name, "-E", "-v", "capture:" + Out(file), "-m", "raw"}) == 0;
}

bool PrivateCups::WaitFor(const std::string& file, int seconds) {
    const fs::path path(file);
    return WaitForName(path.parent_path().string(), path.filename().string(),
                       Clock::now() + std::chrono::seconds(seconds), [] { return true; });
}

void PrivateCups::Start() {
    const std::string log = dir_ + "/log/cupsd.out";
    if (Spawn({"cupsd", "-f", "-c", dir_ + "/cupsd.conf", "-s", dir_ + "/cups-files.conf"}, "", log,
              &pid_) != 0) {
        pid_ = -1;
        why_ = "cupsd cannot be started (is cups-daemon installed?)";
        return;
    }
    // The socket is there once cupsd listens; it answers from then on.
    const auto alive = [this] {
        int status;
        if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
        pid_ = -1;
        return false;
    };
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    if (WaitForName(dir_, "sock", deadline, alive)) {
        // Bound a moment before it listens: the few tries in between are the only wait
        // without an event.
        while (!Answers(Socket()) && alive() && Clock::now() < deadline) poll(nullptr, 0, 20);
        if (pid_ > 0 && Answers(Socket())) return;
    }
    why_ = "cupsd did not come up: " + ScratchDir::ReadFile(log) +
           ScratchDir::ReadFile(dir_ + "/log/error_log").substr(0, 2000);
}

}  // namespace platform::testing
