// A settings file in INI form. Sections and keys compare without regard to case; values are
// trimmed of surrounding blanks on reading and written as given. A missing file or key gives
// the default. Every write replaces the file atomically (a hidden temporary file beside it,
// synced, then renamed over it, and the folder synced), so a crash or a power cut never
// leaves a half-written file; a failed write raises InOutError and leaves the old file whole.
//
// Writes that belong together go to disk as one replace through an update:
//
//     platform::ProfileFile ini(name);
//     platform::ProfileUpdate update(ini);  // writes collect in memory, reads see them
//     ini.EraseSection("History");
//     ini.WriteString("History", "History0", "a.ps");
//     update.Commit();                      // one replace; raises InOutError
//
// An update left without Commit (an exception between the writes) drops what it collected.
//
// A file that exists but cannot be read as settings (a directory, a FIFO, a device, larger
// than its size limit, kMaxSize unless given, no read permission) reads as empty and is never
// written: every write raises InOutError instead of replacing it with the defaults. Problem() tells
// the program, so that it can say so once. Reading never blocks and never takes more than the
// limit.
//
// A symbolic link in the file's place is followed (a user may keep their settings elsewhere),
// unless links are refused: a settings file that comes with a folder may point at any file of
// the user's, so there a link is a problem like an unreadable file, and it is never written.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class ProfileProblem {
    None,        // readable, or missing (the defaults, created on the first write)
    NotAFile,    // a directory, FIFO, device or socket
    TooLarge,    // more than the file's size limit
    CannotRead,  // open or read failed (permission, a loop of links, an I/O error)
    Link,        // a symbolic link where links are refused
};

enum class ProfileLinks {
    Follow,  // a link is read and written through: the file it points to is the settings
    Refuse,  // a link is a problem: neither it nor what it points to is read or written
};

class ProfileFile {
public:
    static constexpr std::size_t kMaxSize = std::size_t{1024} * 1024;

    // `maxSize`: files larger than this many bytes are TooLarge (settings files are small; a
    // file of many records, such as a sheet, may allow more).
    explicit ProfileFile(std::string fileName, ProfileLinks links = ProfileLinks::Follow,
                         std::size_t maxSize = kMaxSize);
    virtual ~ProfileFile();
    ProfileFile(const ProfileFile&) = delete;
    ProfileFile& operator=(const ProfileFile&) = delete;

    const std::string& FileName() const { return fileName_; }
    ProfileLinks Links() const { return links_; }
    std::size_t MaxSize() const { return maxSize_; }

    // What keeps the file from being read now (during an update: when the update began).
    ProfileProblem Problem() const;

    std::string ReadString(const std::string& section, const std::string& ident,
                           const std::string& def) const;
    virtual int ReadInteger(const std::string& section, const std::string& ident, int def) const;
    virtual bool ReadBool(const std::string& section, const std::string& ident, bool def) const;
    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& ident) const;
    std::vector<std::string> ReadSection(const std::string& section) const;  // the keys

    void WriteString(const std::string& section, const std::string& ident,
                     const std::string& value);
    void WriteInteger(const std::string& section, const std::string& ident, int value);
    void WriteBool(const std::string& section, const std::string& ident, bool value);
    void EraseSection(const std::string& section);

    // The file's lines (without their line ends) as they are now, and all of them replaced
    // at once in the file's own line end, for a writer of many records that would cost a pass
    // over the file per value. Both raise InOutError when the file has a Problem, as every
    // write does; WriteLines follows the rules of every write (atomic, links, updates).
    std::vector<std::string> ReadLines() const;
    void WriteLines(std::vector<std::string> lines);
    void DeleteKey(const std::string& section, const std::string& ident);

    // The update behind ProfileUpdate, for callers that cannot use a scope. BeginUpdate reads
    // the file once (raising InOutError when it has a Problem); CommitUpdate replaces the
    // file once if anything changed and ends the update, also when it raises; CancelUpdate
    // drops the collected writes. Updates do not nest.
    void BeginUpdate();
    void CommitUpdate();
    void CancelUpdate();
    bool Updating() const { return pending_ != nullptr; }

    struct Contents;  // the file as lines

private:
    // Outside an update nothing is cached: every read parses the file as it is now, every
    // write re-reads it, changes the one line and replaces the file, as the system's profile
    // functions do.
    Contents Current() const;
    Contents& ForWrite(Contents& local);
    void Store(const Contents& contents);
    void ReplaceWith(const std::string& contents) const;

    std::string fileName_;
    ProfileLinks links_;
    std::size_t maxSize_;
    std::unique_ptr<Contents> pending_;  // during an update
    bool changed_ = false;
};

// One update of a ProfileFile for the scope: begun on construction, dropped on destruction
// unless committed. On a file already in an update it joins that one: its Commit does
// nothing, the outer update commits.
class ProfileUpdate {
public:
    explicit ProfileUpdate(ProfileFile& file);
    ~ProfileUpdate();
    ProfileUpdate(const ProfileUpdate&) = delete;
    ProfileUpdate& operator=(const ProfileUpdate&) = delete;

    void Commit();

private:
    ProfileFile& file_;
    bool owner_;
};

// The file as it is at construction, parsed once and indexed, for a reader of many keys (a
// sheet of many boxes): each read costs a lookup instead of a pass over the file. Reads
// follow the rules of ProfileFile's.
class ProfileSnapshot {
public:
    explicit ProfileSnapshot(const ProfileFile& file);

    ProfileProblem Problem() const { return problem_; }
    std::string ReadString(const std::string& section, const std::string& ident,
                           const std::string& def) const;
    int ReadInteger(const std::string& section, const std::string& ident, int def) const;
    bool SectionExists(const std::string& section) const;
    std::vector<std::string> SectionNames() const;  // in lower case

private:
    // Section and key names in lower case; the first of several equal keys counts.
    std::map<std::string, std::map<std::string, std::string>> sections_;
    ProfileProblem problem_ = ProfileProblem::None;
};

}  // namespace platform
