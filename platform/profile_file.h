// A settings file in INI form. Sections and keys compare without regard to case; values are
// trimmed of surrounding blanks on reading and written as given. A missing file or key gives
// the default. Every write replaces the file atomically (temporary file, then rename), so a
// crash never leaves a half-written file; a failed write raises InOutError and leaves the old
// file whole.
#pragma once

#include <string>
#include <vector>

namespace platform {

class ProfileFile {
public:
    explicit ProfileFile(std::string fileName);
    virtual ~ProfileFile() = default;

    const std::string& FileName() const { return fileName_; }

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
    void DeleteKey(const std::string& section, const std::string& ident);

private:
    // Nothing is cached: every read parses the file as it is now, every write re-reads it,
    // changes the one line and replaces the file, as the system's profile functions do.
    void ReplaceWith(const std::string& contents) const;

    std::string fileName_;
};

}  // namespace platform
