// Scratch folders and whole-file reads and writes for the tests of every layer: a fresh
// folder per test, removed with everything in it (also what a test made read-only).
#pragma once

#include <filesystem>
#include <string>

namespace platform::testing {

class ScratchDir {
public:
    ScratchDir();  // a new folder under the system's temporary folder
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The full name of `name` inside the folder.
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    std::string operator/(const std::string& name) const { return File(name); }
    // Writes `bytes` into `name` inside the folder; its full name.
    std::string Write(const std::string& name, const std::string& bytes) const;
    static std::string Read(const std::string& file) { return ReadFile(file); }

    static std::string ReadFile(const std::string& file);  // empty when there is none
    static void WriteFile(const std::string& file, const std::string& bytes);

private:
    std::filesystem::path path_;
};

}  // namespace platform::testing
