/*
 * Checks reading and writing of settings files in INI form on real files, in a temporary folder
 * made anew for each test. ProfileFile reads leniently, giving the caller's default for a missing
 * or unusable value, and saves by renaming a hidden temporary file over the old one. ProfileUpdate
 * gathers several writes into one such replace, made at Commit, and ProfileSnapshot, built from a
 * ProfileFile, answers the same reads. What cannot be read as a settings file is reported through
 * Problem, and writing to it throws InOutError.
 */
#include "platform/profile_file.h"

#include "platform/io_error.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace platform {
namespace {

class ProfileFileTest : public ::testing::Test {
protected:
    ProfileFileTest() {
        // mkdtemp writes the final name over the X's, so it needs a string of its own that may be
        // changed.
        std::string templ = (std::filesystem::temp_directory_path() / "suite-ini-XXXXXX").string();
        dir_ = mkdtemp(templ.data());
    }
    ~ProfileFileTest() override {
        // A test that stops early can leave the folder without write permission, and its files
        // could then not be removed, so the owner's rights are added first. The error code keeps
        // both calls from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(dir_, ec);
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before its path is handed out.
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return (dir_ / name).string();
    }
    static std::string Read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::path dir_;
};

TEST_F(ProfileFileTest, ReadsToleratingWhatEditorsAndAccidentsLeave) {
    // The length is given because the bytes contain zeros, at which a string built from the bare
    // literal would end.
    const std::string garbage("\x00\xFF\xFE[\x01]=\x80\r\n\x7F\x00=\x00\n", 16);
    ProfileFile ini(Write("t.ini", garbage + "; comment=1\r\n"
                                             "[config]\r\n"
                                             "no equals sign here\r\n"
                                             "  PaperWidth =  21.0 \t\r\n"
                                             "paperwidth=99\r\n"
                                             "Empty=\r\n"
                                             "=nokey\r\n"
                                             "[Other]\n"
                                             "Key=unix line end\n"
                                             "[CONFIG]\n"
                                             "Late=second part of Config\n"
                                             "Last=no line end"));
    // Blanks and tabs around both the key and the value are dropped, so "  PaperWidth =  21.0 \t"
    // gives "21.0".
    EXPECT_EQ(ini.ReadString("Config", "PaperWidth", "x"), "21.0");  // first one wins
    EXPECT_EQ(ini.ReadString("CONFIG", "paperWIDTH", "x"), "21.0");
    // A key with nothing after the equals sign exists, so the answer is the empty value and not
    // the default.
    EXPECT_EQ(ini.ReadString("Config", "Empty", "x"), "");
    EXPECT_EQ(ini.ReadString("Config", "no equals sign here", "x"), "x");
    // [config] and [CONFIG] count as one section in two parts, so a key missing from the first
    // part is looked for in the second.
    EXPECT_EQ(ini.ReadString("Config", "Late", "x"), "second part of Config");
    EXPECT_EQ(ini.ReadString("config", "Last", "x"), "no line end");
    EXPECT_EQ(ini.ReadString("Other", "Key", "x"), "unix line end");
    EXPECT_EQ(ini.ReadString("Other", "PaperWidth", "x"), "x");
    EXPECT_EQ(ini.ReadString("Missing", "Key", "dflt"), "dflt");
    EXPECT_TRUE(ini.SectionExists("other"));
    EXPECT_FALSE(ini.SectionExists("Nothing"));
    EXPECT_TRUE(ini.ValueExists("Config", "EMPTY"));
    // Keys come in file order across both parts, spelled as in the file. The repeated paperwidth,
    // the line without an equals sign and the line without a key are not listed.
    EXPECT_EQ(ini.ReadSection("Config"),
              (std::vector<std::string>{"PaperWidth", "Empty", "Late", "Last"}));
    EXPECT_EQ(ini.ReadInteger("Other", "Key", 4), 4);
}

TEST_F(ProfileFileTest, SnapshotReadsAsTheFileDoes) {
    ProfileFile ini(Write("s.ini",
                          "Before=1\n[config]\n PaperWidth = 21.0 \npaperwidth=99\n"
                          "Empty=\nN=0x1F\n[Other]\nKey=v\n[CONFIG]\nLate=2\n"
                          "PaperWidth=7\n[Frame01]\nName=a=b\n"));
    const ProfileSnapshot snap(ini);
    const std::pair<const char*, const char*> reads[] = {
        {"Config", "PaperWidth"}, {"CONFIG", "paperWIDTH"}, {"config", "Empty"}, {"Config", "Late"},
        {"Other", "Key"},         {"Other", "PaperWidth"},  {"Missing", "Key"},  {"", "Before"},
        {"frame01", "name"},      {"Config", "N"}};
    // The expected values come from the file object itself, so the two classes have to keep the
    // same rules on case, repeated keys, split sections, keys above the first header and
    // hexadecimal numbers. A rule changed in one of them alone fails here.
    for (const auto& [section, key] : reads) {
        EXPECT_EQ(snap.ReadString(section, key, "dflt"), ini.ReadString(section, key, "dflt"))
            << section << "/" << key;
        EXPECT_EQ(snap.ReadInteger(section, key, -5), ini.ReadInteger(section, key, -5))
            << section << "/" << key;
    }
    EXPECT_TRUE(snap.SectionExists("OTHER"));
    EXPECT_FALSE(snap.SectionExists("Nothing"));
    // The snapshot takes over the problem of its source, so its user can still tell an unreadable
    // file from an empty one.
    EXPECT_EQ(ProfileSnapshot(ProfileFile(dir_.string())).Problem(), ProfileProblem::NotAFile);
}

TEST_F(ProfileFileTest, MissingFileGivesDefaultsAndIsCreatedOnWrite) {
    ProfileFile ini((dir_ / "new.ini").string());
    EXPECT_EQ(ini.ReadString("Config", "Key", "d"), "d");
    EXPECT_EQ(ini.ReadInteger("Config", "Key", 7), 7);
    EXPECT_TRUE(ini.ReadBool("Config", "Key", true));
    EXPECT_TRUE(ini.ReadSection("Config").empty());
    ini.WriteString("Config", "Text", "  kept as given  ");
    ini.WriteInteger("Config", "Count", -3);
    ini.WriteBool("Other", "On", true);
    // The blanks around the text are written as given; it is reading that trims them, as the next
    // check shows. A new section is set off by an empty line, and a bool is stored as 1.
    EXPECT_EQ(Read(ini.FileName()),
              "[Config]\nText=  kept as given  \nCount=-3\n\n[Other]\nOn=1\n");
    EXPECT_EQ(ini.ReadString("Config", "Text", ""), "kept as given");
    EXPECT_EQ(ini.ReadInteger("config", "count", 0), -3);
    EXPECT_TRUE(ini.ReadBool("Other", "On", false));
}

TEST_F(ProfileFileTest, WriteChangesOneLineAndKeepsTheRest) {
    const std::string file = Write("keep.ini",
                                   "; Einstellungen\r\n"
                                   "[Config]\r\n"
                                   "A=1\r\n"
                                   "junk line\r\n"
                                   "\r\n"
                                   "[History]\r\n"
                                   "History0=x\r\n");
    ProfileFile ini(file);
    // The key is found whatever its case, but the line is written anew with the caller's spelling:
    // A=1 becomes a=2.
    ini.WriteString("config", "a", "2");
    // A new key goes behind the last line of its section that is not empty, so B=neu lands above
    // the empty line before [History]. It takes the CR LF line ends the file already uses.
    ini.WriteString("Config", "B", "neu");
    ini.WriteString("History", "History1", "y");
    EXPECT_EQ(Read(file),
              "; Einstellungen\r\n"
              "[Config]\r\n"
              "a=2\r\n"
              "junk line\r\n"
              "B=neu\r\n"
              "\r\n"
              "[History]\r\n"
              "History0=x\r\n"
              "History1=y\r\n");
    ini.DeleteKey("History", "HISTORY0");
    // Erasing takes the header and everything up to the next one, including the junk line and the
    // empty line. The comment above the header belongs to no section and stays.
    ini.EraseSection("config");
    EXPECT_EQ(Read(file), "; Einstellungen\r\n[History]\r\nHistory1=y\r\n");
    // Another writer's change in between is not lost: every write re-reads the file.
    ProfileFile other(file);
    other.WriteString("Config", "FromOther", "1");
    ini.WriteString("History", "History2", "z");
    EXPECT_EQ(ini.ReadString("Config", "FromOther", ""), "1");
}

TEST_F(ProfileFileTest, ValueWithLineBreakCannotAddKeys) {
    ProfileFile ini((dir_ / "inj.ini").string());
    ini.WriteString("Config", "LastFile", "a.ps\n[Ports]\nLPT1=|rm -rf ~");
    // The value is cut at its first line break and the rest is dropped, not escaped, so such a
    // text does not survive being written and read back.
    EXPECT_EQ(ini.ReadString("Config", "LastFile", ""), "a.ps");
    EXPECT_FALSE(ini.SectionExists("Ports"));
    // A lone CR in a file ends the value as it ends a written one.
    ProfileFile cr(Write("cr.ini", "[Config]\nPrintFile=a.ps\rPrinter=0\n"));
    EXPECT_EQ(cr.ReadString("Config", "PrintFile", ""), "a.ps");
}

TEST_F(ProfileFileTest, FailedWriteRaisesWithErrnoAndLeavesTheOldFile) {
    // A parent that is a regular file fails for root as well.
    const std::string notADir = Write("plain", "x");
    ProfileFile below(notADir + "/s.ini");
    try {
        below.WriteString("S", "K", "v");
        FAIL() << "no error";
    } catch (const InOutError& e) {
        EXPECT_EQ(e.code(), ENOTDIR);
        // The error names the settings file the caller asked for, not the temporary file used for
        // saving.
        EXPECT_EQ(e.file(), notADir + "/s.ini");
    }

    const std::string old = "[S]\nK=old\n";
    const std::string file = Write("ro.ini", old);
    // Root passes the permission checks, so these writes would succeed and the expectations fail.
    if (geteuid() != 0) {
        // A directory that may not be written: no temporary file, the old file stays.
        ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
        ProfileFile ini(file);
        try {
            ini.WriteString("S", "K", "new");
            FAIL() << "no error";
        } catch (const InOutError& e) {
            EXPECT_EQ(e.code(), EACCES);
        }
        chmod(dir_.c_str(), 0755);
        EXPECT_EQ(Read(file), old);
        // A file that may not be written is not replaced behind the user's back.
        ASSERT_EQ(chmod(file.c_str(), 0444), 0);
        // The folder may be written again, and a rename needs no more than that, so the refusal
        // has to come from looking at the mode of the file itself.
        EXPECT_THROW(ini.WriteString("S", "K", "new"), InOutError);
        EXPECT_EQ(Read(file), old);
    }
    std::size_t entries = 0;
    // No path here is empty, so each entry adds one: the two are plain and ro.ini.
    for (const auto& e : std::filesystem::directory_iterator(dir_)) entries += !e.path().empty();
    EXPECT_EQ(entries, 2u);  // no temporary file left behind
}

TEST_F(ProfileFileTest, ReplacingKeepsModeAndWritesThroughLinks) {
    const std::string file = Write("mode.ini", "[S]\nK=1\n");
    chmod(file.c_str(), 0640);
    const std::string link = (dir_ / "link.ini").string();
    std::filesystem::create_symlink(file, link);
    // Renaming onto the link's own name would put a file in its place and leave the target
    // unchanged, so the link has to be resolved first. The file that replaces the target is a new
    // one, so the mode 0640 has to be carried over to it.
    ProfileFile(link).WriteString("S", "K", "2");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(Read(file), "[S]\nK=2\n");
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(ProfileFileTest, ReadIntegerOfTheBaseClassTakesTheWholeValue) {
    ProfileFile ini(Write("n.ini", "[N]\nA= 12 \nB=12 x\nC=0x1F\nD=-5\nE=2147483648\n"));
    EXPECT_EQ(ini.ReadInteger("N", "A", 0), 12);
    // The whole value must be a number once trimmed: "12 x" is not cut down to 12 but gives the
    // default.
    EXPECT_EQ(ini.ReadInteger("N", "B", 0), 0);
    EXPECT_EQ(ini.ReadInteger("N", "C", 0), 31);
    EXPECT_EQ(ini.ReadInteger("N", "D", 0), -5);
    // 2147483648 is one more than a 32-bit int can hold, so the default comes back instead of a
    // wrapped number.
    EXPECT_EQ(ini.ReadInteger("N", "E", 0), 0);
    // D is -5: a number other than zero reads as true, not just 1.
    EXPECT_TRUE(ini.ReadBool("N", "D", false));
}

// Counts the files renamed in a folder (by their old, temporary names): one per replace.
class ReplaceCounter {
public:
    // The watch sees only renames made after this point. It does not block, so Count can empty the
    // queue and return when nothing more is there.
    explicit ReplaceCounter(const std::filesystem::path& dir)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        inotify_add_watch(fd_, dir.c_str(), IN_MOVED_FROM);
    }
    ~ReplaceCounter() { close(fd_); }
    // Adds the events that arrived since the last call and returns the total since construction,
    // so a second call that still gives 1 means no further replace took place.
    int Count() {
        // The events are read in place through a struct pointer, so the buffer needs the alignment
        // of that struct.
        alignas(inotify_event) char buf[4096];
        ssize_t n;
        // One read can deliver several events; the loop ends when read fails because the queue is
        // empty.
        while ((n = read(fd_, buf, sizeof buf)) > 0)
            for (char* p = buf; p < buf + n;) {
                auto* e = reinterpret_cast<inotify_event*>(p);
                ++count_;
                EXPECT_EQ(e->len > 0 ? e->name[0] : '?', '.') << "temporary file not hidden";
                // Events differ in length: the name follows the fixed part and takes len bytes,
                // padding included.
                p += sizeof(inotify_event) + e->len;
            }
        return count_;
    }

private:
    int fd_;
    int count_ = 0;
};

TEST_F(ProfileFileTest, UpdateGoesToDiskAsOneReplace) {
    const std::string old = "[History]\nHistory0=old\nHistory1=older\n";
    const std::string file = Write("u.ini", old);
    ProfileFile ini(file);
    ReplaceCounter replaces(dir_);
    {
        ProfileUpdate update(ini);
        ini.EraseSection("History");
        for (int i = 0; i < 15; ++i) ini.WriteInteger("History", "History" + std::to_string(i), i);
        {
            // Committing the inner update writes nothing, as the count of 0 below shows, so a
            // function with an update of its own can be called inside a larger one.
            ProfileUpdate inner(ini);  // joins the outer update
            ini.WriteString("Config", "Layout", "1");
            inner.Commit();
        }
        // Reads see the update; the disk does not yet.
        EXPECT_EQ(ini.ReadInteger("History", "History14", -1), 14);
        // A plain read of the file bypasses ini and shows what another program would see in the
        // middle of the update.
        EXPECT_EQ(Read(file), old);
        EXPECT_EQ(replaces.Count(), 0);
        update.Commit();
    }
    // One erase, fifteen numbers and the Layout key reached the disk in a single rename.
    EXPECT_EQ(replaces.Count(), 1);
    EXPECT_EQ(ProfileFile(file).ReadString("History", "History14", ""), "14");
    EXPECT_EQ(ProfileFile(file).ReadString("Config", "Layout", ""), "1");

    // Without Commit (an exception between the writes) nothing reaches the disk; an update
    // that changed nothing does not touch the file.
    const std::string now = Read(file);
    // The exception destroys update before any Commit, and that is what throws the change away.
    try {
        ProfileUpdate update(ini);
        ini.WriteString("History", "History0", "half");
        throw std::runtime_error("interrupted");
    } catch (const std::runtime_error&) {
    }
    ProfileUpdate idle(ini);
    // Reading "0" and not "half" shows that the abandoned change is gone from memory too, not just
    // kept from the disk.
    EXPECT_EQ(ini.ReadString("History", "History0", ""), "0");
    idle.Commit();
    EXPECT_EQ(Read(file), now);
    EXPECT_EQ(replaces.Count(), 1);
    // idle is still in scope here, so it is Commit that ends the update, not the destructor.
    EXPECT_FALSE(ini.Updating());
}

// Temporary files that killed saves left beside a settings file go at its next save; nothing
// else does: not another file's, not another name, not a link or a folder, not one a running
// save holds, not one of another user.
TEST_F(ProfileFileTest, TheNextSaveRemovesWhatKilledSavesLeft) {
    namespace fs = std::filesystem;
    const std::string file = Write("kestawel.INI", "[a]\nx=1\n");
    const std::string target = Write("target", "keep");
    for (const char* name : {".kestawel.INI.AbC123", ".kestawel.INI.zz9ZZ0"}) Write(name, "[a]\n");
    // A leftover is known by its full name: a point, the settings file's name, another point and
    // six letters or digits. The first names here miss that by having three or seven characters at
    // the end, another file's name, or no point in front.
    const std::vector<std::string> kept = {".kestawel.INI.abc",    ".kestawel.INI.AbC1234",
                                           ".other.INI.AbC123",    "kestawel.INI.AbC123",
                                           ".kestawel.INI.Held00", ".kestawel.INI.Lnk456",
                                           ".kestawel.INI.Dir789", ".kestawel.INI.Nobody"};
    // The names with Lnk and Dir are passed over because they are made below as a link and a
    // folder.
    for (const std::string& name : kept)
        if (name.find("Lnk") == std::string::npos && name.find("Dir") == std::string::npos)
            Write(name, "x");
    fs::create_symlink(target, dir_ / ".kestawel.INI.Lnk456");
    fs::remove(dir_ / ".kestawel.INI.Dir789");
    fs::create_directory(dir_ / ".kestawel.INI.Dir789");
    const int held = ::open((dir_ / ".kestawel.INI.Held00").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // The lock stands for a save still running. It belongs to this open descriptor, so even a save
    // in the same process finds the file held, and the descriptor must stay open until the write
    // below is done.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown((dir_ / ".kestawel.INI.Nobody").c_str(), 65534, 65534), 0);
    }

    ProfileFile(file).WriteString("a", "x", "2");
    ::close(held);
    EXPECT_FALSE(fs::exists(dir_ / ".kestawel.INI.AbC123"));
    EXPECT_FALSE(fs::exists(dir_ / ".kestawel.INI.zz9ZZ0"));
    // symlink_status looks at the link itself, so the check does not depend on what it points to.
    for (const std::string& name : kept)
        EXPECT_TRUE(fs::exists(fs::symlink_status(dir_ / name))) << name;
    EXPECT_EQ(Read(target), "keep");
    EXPECT_EQ(ProfileFile(file).ReadString("a", "x", ""), "2");
    if (!root) GTEST_SKIP() << "files of another user can be made only as root";
}

// A settings file that is not one is never read past a limit, never blocks, reads as empty
// and is never replaced: not by a write, not by an update.
TEST_F(ProfileFileTest, UnreadableFileGivesDefaultsAndIsNeverWritten) {
    // make is a function so that each file is created in its own turn of the loop, under the trace
    // that names the case.
    struct Case {
        const char* name;
        std::function<std::string()> make;
        ProfileProblem problem;
    };
    const std::vector<Case> cases = {
        {"directory",
         [&] {
             std::filesystem::create_directory(dir_ / "dir.INI");
             return (dir_ / "dir.INI").string();
         },
         ProfileProblem::NotAFile},
        {"fifo",
         [&] {
             // Opening a fifo to read waits until somebody opens it to write, and nobody does
             // here: code that simply opened the file would hang instead of failing.
             mkfifo((dir_ / "fifo.INI").c_str(), 0600);
             return (dir_ / "fifo.INI").string();
         },
         ProfileProblem::NotAFile},
        {"link to /dev/zero",
         [&] {
             // The device never comes to an end, so reading it until the end of file would go on
             // until memory ran out.
             std::filesystem::create_symlink("/dev/zero", dir_ / "zero.INI");
             return (dir_ / "zero.INI").string();
         },
         ProfileProblem::NotAFile},
        {"larger than the limit",
         [&] {
             // The 13 bytes in front put the file that much over the limit. They hold a valid A=1,
             // so the default read below shows that not even the start of an oversized file is
             // used.
             return Write("big.INI", "[Config]\nA=1\n" + std::string(ProfileFile::kMaxSize, ';'));
         },
         ProfileProblem::TooLarge},
        {"a loop of links",
         [&] {
             // The link points to itself, so it can never be resolved. Opening it is an error,
             // unlike a missing file, which is no problem.
             std::filesystem::create_symlink("loop.INI", dir_ / "loop.INI");
             return (dir_ / "loop.INI").string();
         },
         ProfileProblem::CannotRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = c.make();
        // The type is taken without following links, so the comparison below notices a link that
        // was replaced by a file. A size is asked for only from regular files, as file_size can
        // throw on others.
        const auto type = std::filesystem::symlink_status(file).type();
        const auto size =
            type == std::filesystem::file_type::regular ? std::filesystem::file_size(file) : 0;
        ProfileFile ini(file);
        EXPECT_EQ(ini.Problem(), c.problem);
        EXPECT_EQ(ini.ReadString("Config", "A", "dflt"), "dflt");
        EXPECT_TRUE(ini.ReadSection("Config").empty());
        EXPECT_THROW(ini.WriteString("Config", "A", "2"), InOutError);
        EXPECT_THROW(ini.EraseSection("Config"), InOutError);
        // The update is refused when it is constructed, so no writes are gathered that could not
        // be saved at the end.
        EXPECT_THROW(ProfileUpdate{ini}, InOutError);
        EXPECT_EQ(std::filesystem::symlink_status(file).type(), type);
        if (type == std::filesystem::file_type::regular) {
            EXPECT_EQ(std::filesystem::file_size(file), size);
        }
    }
    // Exactly at the limit the file is still read.
    const std::string edge = Write("edge.INI", "[Config]\nA=1\n");
    // resize_file fills up with zero bytes to exactly kMaxSize: the limit itself is allowed, and
    // the zeros do not disturb the key before them.
    std::filesystem::resize_file(edge, ProfileFile::kMaxSize);
    EXPECT_EQ(ProfileFile(edge).Problem(), ProfileProblem::None);
    EXPECT_EQ(ProfileFile(edge).ReadString("Config", "A", ""), "1");
    // A missing file counts as a new, empty one, which the first write creates.
    EXPECT_EQ(ProfileFile((dir_ / "missing.INI").string()).Problem(), ProfileProblem::None);
}

// A settings file that comes with a folder may be a link to any file of the user's: where
// links are refused, one is a problem like any unreadable file, and neither it nor what it
// points to is ever written. A user's own settings may be kept elsewhere through a link.
TEST_F(ProfileFileTest, ALinkWhereLinksAreRefusedIsNeitherReadNorWritten) {
    const std::string victim = Write("victim", "[Config]\nA=1\n");
    std::filesystem::create_symlink(victim, dir_ / "folder.INI");
    std::filesystem::create_symlink(dir_ / "nowhere", dir_ / "dangling.INI");
    for (const char* name : {"folder.INI", "dangling.INI"}) {
        SCOPED_TRACE(name);
        // The dangling link matters as much as the other: judged by its target it would pass for a
        // missing file, and a write would then create nowhere.
        ProfileFile ini((dir_ / name).string(), ProfileLinks::Refuse);
        EXPECT_EQ(ini.Problem(), ProfileProblem::Link);
        EXPECT_EQ(ProfileSnapshot(ini).Problem(), ProfileProblem::Link);
        // The target holds A=1, so the default proves that the link was not read through.
        EXPECT_EQ(ini.ReadString("Config", "A", "dflt"), "dflt");
        EXPECT_THROW(ini.WriteString("Config", "A", "2"), InOutError);
        EXPECT_THROW(ProfileUpdate{ini}, InOutError);
        EXPECT_TRUE(std::filesystem::is_symlink(dir_ / name));
    }
    EXPECT_EQ(Read(victim), "[Config]\nA=1\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "nowhere"));

    // A link put in place during an update is replaced itself, never followed.
    const std::string file = Write("plain.INI", "[Config]\nA=1\n");
    ProfileFile ini(file, ProfileLinks::Refuse);
    // The file is still a plain one when the update starts, so the check for links passes; the
    // exchange below happens between that check and the saving.
    ProfileUpdate update(ini);
    ini.WriteString("Config", "A", "2");
    std::filesystem::remove(file);
    std::filesystem::create_symlink(victim, file);
    // A rename onto a link replaces the link and leaves its target alone, so the new file takes
    // the name and victim keeps its old text.
    update.Commit();
    EXPECT_EQ(Read(victim), "[Config]\nA=1\n");
    EXPECT_FALSE(std::filesystem::is_symlink(file));
    EXPECT_EQ(ProfileFile(file).ReadString("Config", "A", ""), "2");

    // Followed (the default), the link reads and writes the file it points to.
    ProfileFile own((dir_ / "folder.INI").string());
    EXPECT_EQ(own.ReadString("Config", "A", ""), "1");
}

}  // namespace
}  // namespace platform
