#include "dorrith/print_loop.h"

#include "common/core/win_sub.h"
#include "platform/dir_search.h"
#include "platform/io_error.h"
#include "platform/ports.h"

#include <sys/stat.h>

#include <cerrno>
#include <utility>

namespace dorrith {

namespace {

bool IsPort(int printer) {
    return printer >= 1 && printer <= 4;
}

// Set while a run is going on: everything runs on the one user-interface thread, and the
// events a job lets run may press the button again.
bool runActive = false;

class RunGuard {
public:
    RunGuard() { runActive = true; }
    ~RunGuard() { runActive = false; }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;
};

// Owns the open output for the run: closed on every way out. Only the normal end reports a
// failing close; after a failed job or an exception nothing more is said about it.
class OutputGuard {
public:
    explicit OutputGuard(common::TBufFile& out) : out_(out) {}
    ~OutputGuard() {
        if (open_) Close();
    }
    OutputGuard(const OutputGuard&) = delete;
    OutputGuard& operator=(const OutputGuard&) = delete;

    void Opened() { open_ = true; }

    // Flushes and closes; false when that failed.
    bool Close() {
        open_ = false;
        try {
            common::BufCloseWrite(out_);
            return true;
        } catch (const platform::InOutError&) {
            return false;
        }
    }

private:
    common::TBufFile& out_;
    bool open_ = false;
};

class NoticeGuard {
public:
    explicit NoticeGuard(PrintEnvironment& env) : env_(env) {}
    ~NoticeGuard() {
        if (shown_) {
            try {
                env_.CloseNotice();
            } catch (...) {
                // leaving with another error already
            }
        }
    }
    NoticeGuard(const NoticeGuard&) = delete;
    NoticeGuard& operator=(const NoticeGuard&) = delete;

    void Shown() { shown_ = true; }
    void Close() {
        shown_ = false;
        env_.CloseNotice();
    }

private:
    PrintEnvironment& env_;
    bool shown_ = false;
};

// The directory that a found name is joined with: the list's directory, or the directory
// part of a piece that names one itself ("sub/*.ps", "/tmp/x.ps").
std::string DirectoryOfPiece(const std::string& directory, const std::string& piece,
                             const std::string& pattern) {
    if (piece.find(common::PathDelim) == std::string::npos) return directory;
    return pattern.substr(0, pattern.rfind(common::PathDelim) + 1);
}

}  // namespace

SystemPrintEnvironment::SystemPrintEnvironment(std::string portsDir)
    : portsDir_(std::move(portsDir)) {}

std::vector<std::string> SystemPrintEnvironment::FindFiles(const std::string& pattern) {
    return platform::FindFiles(pattern);
}

void SystemPrintEnvironment::OpenOutput(common::TBufFile& out, int printer,
                                        const std::string& fileName) {
    if (!IsPort(printer)) {
        common::BufCreate(out, fileName);
        return;
    }
    const platform::PortTarget target = platform::ResolvePort(printer, portsDir_);
    if (target.IsCommand()) {
        if (target.argv.empty()) {
            throw platform::InOutError(
                ENOENT, target.setting,
                "LPT" + std::to_string(printer) + ": no program named in " + target.setting);
        }
        common::BufOpenPipe(out, target.argv);
    } else {
        common::BufOpenDevice(out, target.device);
    }
}

bool SystemPrintEnvironment::IsOutput(const std::string& path, const common::TBufFile& out) {
    struct stat o;
    struct stat p;
    if (out.fd < 0 || fstat(out.fd, &o) != 0) return false;
    if (stat(path.c_str(), &p) != 0) return false;
    return o.st_dev == p.st_dev && o.st_ino == p.st_ino;
}

std::string OutputName(const PrintRequest& request) {
    if (IsPort(request.printer)) return "LPT" + std::to_string(request.printer);
    return common::CompleteFileName(request.directory, request.printFile, "");
}

PrintOutcome RunPrintLoop(const PrintRequest& request, PrintEnvironment& env) {
    PrintOutcome outcome;
    if (runActive) {
        outcome.busy = true;
        return outcome;
    }
    RunGuard running;

    JobParams params = PaperJobParams(request.paperWidth, request.paperHeight);
    params.layout = request.layout;
    params.duplex = request.duplex;
    outcome.scale = params.scale;
    const bool toFile = !IsPort(request.printer);
    const std::string fout = toFile ? OutputName(request) : std::string();

    std::string list = request.fileList;
    if (list.empty()) return outcome;

    params.outputName = OutputName(request);
    if (request.window) {
        params.messageX = request.window->left + 50;
        params.messageY = request.window->top + 50;
    }

    common::TBufFile out;
    OutputGuard output(out);
    env.OpenOutput(out, request.printer, params.outputName);
    output.Opened();
    outcome.outputOpened = true;

    NoticeGuard notice(env);
    while (!list.empty()) {
        const std::string piece = common::NextItem(list, ';');
        // "a;;b" or a leading ";" holds an empty piece: like the trailing ";" it adds nothing.
        if (piece.empty()) continue;
        const std::string pattern = common::CompleteFileName(request.directory, piece, "");
        const std::vector<std::string> names = env.FindFiles(pattern);
        if (names.empty()) {
            ++outcome.missingPatterns;
            env.ShowError(NotFoundMessage(piece), params.messageX, params.messageY);
        }
        const std::string dir = DirectoryOfPiece(request.directory, piece, pattern);
        for (const std::string& name : names) {
            const std::string path = common::CompleteFileName(dir, name, "");
            Notice n;
            n.text = path;
            n.desc = "Datei:";
            n.caption = "Postcriptdruck";
            n.prompt = "wird auf " + params.outputName + " gedruckt!";
            n.x = params.messageX;
            n.y = params.messageY;
            env.ShowNotice(n);
            notice.Shown();
            env.ProcessEvents();
            if ((toFile && path == fout) || env.IsOutput(path, out)) {
                ++outcome.skipped;
                continue;
            }
            for (int copy = 0; copy < request.copies; ++copy) {
                const JobResult result = WriteJob(path, out, params, env);
                if (result == JobResult::WriteFailed) {
                    notice.Close();
                    output.Close();
                    outcome.failed = true;
                    return outcome;
                }
                ++outcome.jobs;
                if (result == JobResult::InputMissing) ++outcome.missingFiles;
            }
        }
        notice.Close();
    }

    if (!output.Close()) {
        // The last block only reaches the file or the printer program here; losing it
        // silently would report a cut-off job as printed.
        env.ShowError(WriteErrorMessage(params.outputName), -1, -1);
        outcome.failed = true;
    }
    return outcome;
}

}  // namespace dorrith
