// A document as the interpreter reads it: the file itself, or, for a gzip-compressed one
// ("x.ps.gz", "x.eps.gz", or any name: it is known by its first bytes), its contents unpacked
// into a private temporary folder that goes with this object.
#pragma once

#include <cstdint>
#include <string>

namespace vellumor {

class UnpackedFile {
public:
    UnpackedFile() = default;
    // Unpacked documents larger than this are refused, so that a small file that unpacks to
    // no end cannot fill the disk.
    static constexpr std::uint64_t kDefaultCap = std::uint64_t{1024} << 20;

    // Unpacks `fileName` when it begins with the gzip signature; throws std::runtime_error
    // when it cannot be read or unpacked (corrupt, cut short, or larger than `cap` bytes).
    explicit UnpackedFile(const std::string& fileName, std::uint64_t cap = kDefaultCap);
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
