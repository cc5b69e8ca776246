#include "common/print/output.h"

#include "common/core/win_sub.h"

#include "platform/io_error.h"
#include "platform/ports.h"
#include "platform/process.h"
#include "platform/system_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace common::print {

namespace {

using platform::Language;
using platform::SystemErrorText;

bool German(const OutputTarget& t) {
    return t.language == Language::German;
}

std::string PortsFile(const OutputTarget& t) {
    return (t.portsDir.empty() ? platform::DefaultPortsDir() : t.portsDir) + "/ports.ini";
}

[[noreturn]] void Refuse(int code, const std::string& file, const std::string& message) {
    throw platform::InOutError(code, file, message);
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Why `file` can't be the output of a run, or empty when it can be created or emptied.
// `st` is what lstat says about it.
std::string FileRefusal(const OutputTarget& t, const struct stat& st) {
    const bool de = German(t);
    if (S_ISLNK(st.st_mode)) {
        return de ? t.file +
                        " ist ein symbolischer Link; eine Ausgabedatei aus den Einstellungen "
                        "wird nur als gewöhnliche Datei beschrieben"
                  : t.file +
                        " is a symbolic link; an output file from the settings is only "
                        "written as a plain file";
    }
    if (S_ISDIR(st.st_mode)) return de ? t.file + " ist ein Verzeichnis" : t.file + " is a folder";
    if (!S_ISREG(st.st_mode)) {
        return de ? t.file +
                        " ist keine gewöhnliche Datei; Geräte erreicht man über die Ports "
                        "LPT1 bis LPT4"
                  : t.file +
                        " is not a plain file; devices are reached through the ports "
                        "LPT1 to LPT4";
    }
    for (const std::string& p : t.protectedFiles) {
        struct stat ps;
        if (p == t.file || (::stat(p.c_str(), &ps) == 0 && SameFile(ps, st))) {
            return de ? t.file +
                            " ist die Einstellungsdatei und wird nicht als Ausgabe "
                            "beschrieben"
                      : t.file + " is the settings file and is not written as output";
        }
    }
    return {};
}

}  // namespace

bool IsPort(int printer) {
    return printer >= 1 && printer <= 4;
}

int PortNumber(const std::string& name) {
    if (name.size() != 4) return 0;
    if (common::UpperCaseDos(name.substr(0, 3)) != "LPT") return 0;
    const char d = name[3];
    return d >= '1' && d <= '4' ? d - '0' : 0;
}

std::string OutputName(const OutputTarget& target) {
    return IsPort(target.printer) ? "LPT" + std::to_string(target.printer) : target.file;
}

OutputTarget NamedOutput(const std::string& name, const std::string& currentDir) {
    OutputTarget target;
    target.printer = PortNumber(name);
    if (target.printer != 0) return target;
    target.file = name;
    if (!name.empty() && name.front() != common::PathDelim && !currentDir.empty())
        target.file = common::AddBackslash(currentDir) + name;
    return target;
}

PrintOutput::PrintOutput(OutputTarget target) : target_(std::move(target)) {}

void PrintOutput::Prepare() {
    const bool de = German(target_);
    if (IsPort(target_.printer)) {
        const std::string port = OutputName(target_);
        const platform::PortTarget where = platform::ResolvePort(target_.printer, target_.portsDir);
        const std::string inFile = de ? " (Ports stehen in " + PortsFile(target_) + ")"
                                      : " (ports are set in " + PortsFile(target_) + ")";
        if (where.IsCommand()) {
            if (where.argv.empty()) {
                Refuse(ENOENT, where.setting,
                       (de ? port + ": kein Programm angegeben" : port + ": no program named") +
                           inFile);
            }
            // Found now, started for the first job: a run that prints nothing hands the
            // program no empty job, which it might print or refuse.
            program_ = where;
            programMessage_ = (de ? port + " (" + where.setting + ") lässt sich nicht starten: "
                                  : port + " (" + where.setting + ") cannot be started: ");
            programPortsFile_ = inFile;
            if (const int problem = platform::StartProblem(where.argv[0])) StartFailed(problem);
            startPending_ = true;
            return;
        }
        // A port names a device (or a file) that must be there; it is never created. A file
        // there is emptied only for the first job, as a print file is. O_NONBLOCK keeps a
        // FIFO without a reader from holding the open (it fails with ENXIO); the writes then
        // wait for the device in slices (TBufFile).
        const int fd = ::open(where.device.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) {
            const int code = errno;
            Refuse(code, where.device,
                   (de ? port + " (" + where.device + ") lässt sich nicht öffnen: "
                       : port + " (" + where.device + ") cannot be opened: ") +
                       SystemErrorText(code, target_.language) + inFile);
        }
        if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
            const int code = errno;
            ::close(fd);
            Refuse(code, where.device, port + ": " + SystemErrorText(code, target_.language));
        }
        struct stat st;
        emptyPending_ = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        common::BufAttachWrite(file_, fd, port);
        return;
    }
    if (target_.file.empty())
        Refuse(ENOENT, target_.file, de ? "Keine Ausgabedatei angegeben" : "No output file named");
    struct stat st;
    if (::lstat(target_.file.c_str(), &st) != 0) {
        // A new file, made by EnsureOpen; a folder that can't take it is told now, before
        // anything is shown.
        const std::size_t slash = target_.file.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string(".")
                                   : slash == 0               ? std::string("/")
                                                              : target_.file.substr(0, slash);
        if (::access(folder.c_str(), W_OK | X_OK) != 0) {
            const int code = errno;
            Refuse(code, target_.file,
                   (de ? target_.file + " lässt sich nicht anlegen: "
                       : target_.file + " cannot be created: ") +
                       SystemErrorText(code, target_.language));
        }
        return;
    }
    if (S_ISLNK(st.st_mode) && !target_.fromSettings) {
        struct stat linked;
        if (::stat(target_.file.c_str(), &linked) != 0) return;  // names a file yet to come
        st = linked;
    }
    const std::string why = FileRefusal(target_, st);
    if (!why.empty()) Refuse(EPERM, target_.file, why);
}

void PrintOutput::StartFailed(int code) const {
    Refuse(code, program_.setting,
           programMessage_ + SystemErrorText(code, target_.language) + programPortsFile_);
}

void PrintOutput::EnsureOpen() {
    if (startPending_) {
        startPending_ = false;
        try {
            common::BufOpenPipe(file_, program_.argv);
        } catch (const platform::InOutError& e) {
            StartFailed(e.code());
        }
        file_.name = OutputName(target_) + " (" + program_.argv[0] + ")";
        return;
    }
    if (IsOpen()) {
        if (emptyPending_ && ::ftruncate(file_.fd, 0) != 0) {
            const int code = errno;
            Refuse(code, file_.name, file_.name + ": " + SystemErrorText(code, target_.language));
        }
        emptyPending_ = false;
        return;
    }
    const bool de = German(target_);
    // No O_TRUNC yet: nothing is emptied before the checks on the opened file have passed.
    // O_NONBLOCK keeps a FIFO put in the file's place from holding the open.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (target_.fromSettings) flags |= O_NOFOLLOW;
    const int fd = ::open(target_.file.c_str(), flags, 0666);
    if (fd < 0) {
        const int code = errno;
        // Only a settings file's output is opened without following links; a loop of links
        // named on the command line is told as what it is.
        if (code == ELOOP && target_.fromSettings) {
            struct stat st;
            if (::lstat(target_.file.c_str(), &st) == 0)
                Refuse(code, target_.file, FileRefusal(target_, st));
        }
        Refuse(code, target_.file,
               (de ? target_.file + " lässt sich nicht anlegen: "
                   : target_.file + " cannot be created: ") +
                   SystemErrorText(code, target_.language));
    }
    struct stat st;
    std::string why;
    if (::fstat(fd, &st) != 0) {
        why = SystemErrorText(errno, target_.language);
    } else {
        why = FileRefusal(target_, st);
    }
    if (why.empty() && (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 ||
                        ::ftruncate(fd, 0) != 0)) {
        why = target_.file + ": " + SystemErrorText(errno, target_.language);
    }
    if (!why.empty()) {
        ::close(fd);
        Refuse(EPERM, target_.file, why);
    }
    common::BufAttachWrite(file_, fd, target_.file);
}

bool PrintOutput::IsOutput(const std::string& path) const {
    if (!IsPort(target_.printer) && path == target_.file) return true;
    struct stat p;
    if (::stat(path.c_str(), &p) != 0) return false;
    struct stat o;
    if (IsOpen()) {
        return ::fstat(file_.fd, &o) == 0 && SameFile(o, p);
    }
    if (IsPort(target_.printer)) return false;
    return ::stat(target_.file.c_str(), &o) == 0 && SameFile(o, p);
}

std::string PrintOutput::Close() {
    if (!IsOpen()) return {};
    // The program is waited for here rather than by BufCloseWrite, so that how it ended is
    // told in the program's language.
    const int pid = file_.childPid;
    file_.childPid = -1;
    std::string failure;
    try {
        common::BufCloseWrite(file_);
    } catch (const platform::InOutError& e) {
        failure = file_.name + ": " + SystemErrorText(e.code(), target_.language);
    }
    if (pid > 0) {
        try {
            const platform::ExitStatus status = common::BufWaitForProgram(file_, pid);
            // A program that ended badly says more than the broken pipe it left behind.
            if (!status.Ok())
                failure = file_.name + ": " + platform::DescribeExit(status, target_.language);
        } catch (const platform::InOutError& e) {
            if (failure.empty()) failure = e.what();
        }
    }
    return failure;
}

}  // namespace common::print
