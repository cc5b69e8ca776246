// A document as the interpreter reads it: the file itself, or, for a gzip-compressed one
// ("x.ps.gz"), its contents unpacked into a private temporary folder that goes with this
// object.
#pragma once

#include <string>

namespace vellumor {

class UnpackedFile {
public:
    UnpackedFile() = default;
    // Unpacks `fileName` when it begins with the gzip signature; throws std::runtime_error
    // when it cannot be read or unpacked.
    explicit UnpackedFile(const std::string& fileName);
    ~UnpackedFile();
    UnpackedFile(UnpackedFile&& other) noexcept;
    UnpackedFile& operator=(UnpackedFile&& other) noexcept;
    UnpackedFile(const UnpackedFile&) = delete;
    UnpackedFile& operator=(const UnpackedFile&) = delete;

    // The file to hand to the interpreter.
    const std::string& Path() const { return path_; }
    bool Unpacked() const { return !folder_.empty(); }

private:
    void Remove();

    std::string path_;
    std::string folder_;
};

}  // namespace vellumor
