// The system's reasons as the user reads them: real failing calls, in German and in English,
// and the messages of failed operations built from them.
#include "platform/system_error.h"
#include "platform/io_error.h"
#include "platform/testing/scratch_dir.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <set>

namespace platform {
namespace {

using testing::ScratchDir;

// The errno of a call that fails, or 0 when it worked.
int Failing(int result) {
    return result < 0 ? errno : 0;
}

// Writes more than RLIMIT_FSIZE allows, SIGXFSZ ignored as a batch run under a limit has it.
int WriteBeyondLimit(const std::string& file) {
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit limit = old;
    limit.rlim_cur = 4096;
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limit);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const std::string block(1024, 'x');
    int code = fd < 0 ? errno : 0;
    // The write that crosses the limit is cut short; the next one fails.
    for (int i = 0; i < 16 && code == 0; ++i)
        code = Failing(static_cast<int>(::write(fd, block.data(), block.size())));
    if (fd >= 0) ::close(fd);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    return code;
}

TEST(SystemErrorText, RealFailuresReadInTheProgramsLanguage) {
    ScratchDir dir;
    std::filesystem::create_symlink("b", dir.path() / "a");
    std::filesystem::create_symlink("a", dir.path() / "b");
    std::filesystem::create_directory(dir.path() / "folder");
    std::filesystem::create_directory(dir.path() / "locked");
    ::chmod((dir / "locked").c_str(), 0500);
    const std::string file = dir.Write("file", "x");
    struct Case {
        const char* name;
        std::function<int()> fail;
        int code;
        const char* german;
        const char* english;
    };
    const std::vector<Case> cases = {
        {"a loop of links", [&] { return Failing(::open((dir / "a").c_str(), O_RDONLY)); }, ELOOP,
         "zu viele Ebenen symbolischer Links", "Too many levels of symbolic links"},
        {"a folder for a file", [&] { return Failing(::open((dir / "folder").c_str(), O_WRONLY)); },
         EISDIR, "ist ein Verzeichnis", "Is a directory"},
        {"a missing file", [&] { return Failing(::open((dir / "none").c_str(), O_RDONLY)); },
         ENOENT, "nicht vorhanden", "No such file or directory"},
        {"a file as a folder", [&] { return Failing(::open((dir / "file/x").c_str(), O_RDONLY)); },
         ENOTDIR, "ein Teil des Pfades ist kein Verzeichnis", "Not a directory"},
        {"an unwritable folder",
         [&] {
             return geteuid() == 0
                        ? EACCES  // root may write anywhere
                        : Failing(::open((dir / "locked/new").c_str(), O_WRONLY | O_CREAT, 0600));
         },
         EACCES, "keine Berechtigung", "Permission denied"},
        {"a file beyond the size limit", [&] { return WriteBeyondLimit(dir / "big"); }, EFBIG,
         "Datei zu groß", "File too large"},
        {"a new file that exists",
         [&] { return Failing(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600)); }, EEXIST,
         "Datei existiert bereits", "File exists"},
        {"an invalid argument", [&] { return Failing(::lseek(0, 0, 99)); }, EINVAL,
         "ungültiges Argument", "Invalid argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int code = c.fail();
        ASSERT_EQ(code, c.code);
        EXPECT_EQ(SystemErrorText(code, Language::German), c.german);
        EXPECT_EQ(SystemErrorText(code, Language::English), c.english);
        EXPECT_EQ(OperationFailed(code, "open", "x.ps", Language::German),
                  std::string("x.ps lässt sich nicht öffnen: ") + c.german);
        EXPECT_EQ(OperationFailed(code, "open", "x.ps", Language::English),
                  std::string("open x.ps: ") + c.english);
    }
    ::chmod((dir / "locked").c_str(), 0700);
}

// Every errno a file, a device, a pipe or a started program meets has a text of its own in
// each language; one outside the table is named by its number, never in the C library's.
TEST(SystemErrorText, CoversTheErrnosOfFilesDevicesAndPrograms) {
    const int codes[] = {ENOENT, EACCES, EPERM,  ELOOP,   EINVAL,  EFBIG,        ENOSPC,
                         EISDIR, ENXIO,  EPIPE,  EROFS,   EEXIST,  ENOTDIR,      EMFILE,
                         EIO,    EBUSY,  ENODEV, ENOEXEC, ETXTBSY, ENAMETOOLONG, EDQUOT,
                         E2BIG,  ENOMEM, ECHILD, EAGAIN,  EBADF};
    std::set<std::string> german;
    for (int code : codes) {
        SCOPED_TRACE(code);
        const std::string de = SystemErrorText(code, Language::German);
        EXPECT_EQ(de.find("Systemfehler"), std::string::npos);
        EXPECT_NE(de, SystemErrorText(code, Language::English));
        german.insert(de);
    }
    EXPECT_EQ(german.size(), std::size(codes));
    EXPECT_EQ(SystemErrorText(4000, Language::German), "Systemfehler 4000");
    EXPECT_EQ(SystemErrorText(4000, Language::English), "system error 4000");
}

// An error raised deep down speaks the language the program set at start.
TEST(InOutError, IsBuiltInTheProgramsLanguage) {
    const Language before = ProgramLanguage();
    SetProgramLanguage(Language::German);
    EXPECT_STREQ(InOutError::FromCode(EISDIR, "write", "/a/b.INI").what(),
                 "/a/b.INI lässt sich nicht schreiben: ist ein Verzeichnis");
    EXPECT_STREQ(InOutError::FromCode(ENOENT, "start", "lp").what(),
                 "lp lässt sich nicht starten: nicht vorhanden");
    SetProgramLanguage(Language::English);
    EXPECT_STREQ(InOutError::FromCode(EISDIR, "write", "/a/b.INI").what(),
                 "write /a/b.INI: Is a directory");
    SetProgramLanguage(before);
}

}  // namespace
}  // namespace platform
