#include "vellumor/unpacked_file.h"

#include "platform/system_error.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>

namespace vellumor {

namespace {

bool IsGzip(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    unsigned char magic[2] = {0, 0};
    in.read(reinterpret_cast<char*>(magic), 2);
    return in.gcount() == 2 && magic[0] == 0x1f && magic[1] == 0x8b;
}

}  // namespace

UnpackedFile::UnpackedFile(const std::string& fileName, std::uint64_t cap) : path_(fileName) {
    if (!IsGzip(fileName)) return;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/unpacked-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("Cannot unpack " + fileName + ": " +
                                 platform::SystemErrorText(errno, platform::Language::English));
    folder_ = pattern;
    // The name without ".gz", so that messages and the interpreter see what it is.
    std::string name = std::filesystem::path(fileName).filename().string();
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".gz") == 0)
        name.resize(name.size() - 3);
    path_ = folder_ + "/" + name;
    gzFile in = gzopen(fileName.c_str(), "rb");
    std::FILE* out = std::fopen(path_.c_str(), "wb");
    std::string why;
    if (!in || !out) why = platform::SystemErrorText(errno, platform::Language::English);
    char buffer[1 << 16];
    std::uint64_t total = 0;
    while (why.empty()) {
        const int got = gzread(in, buffer, sizeof buffer);
        if (got < 0) why = "it is damaged or cut short (no complete gzip file).";
        if (got <= 0) break;
        total += static_cast<std::uint64_t>(got);
        if (total > cap) {
            why = "it unpacks to more than " + std::to_string(cap >> 20) +
                  " MB (UnpackedMB in the [Limits] of vellumor.ini).";
            break;
        }
        if (std::fwrite(buffer, 1, static_cast<std::size_t>(got), out) !=
            static_cast<std::size_t>(got))
            why = platform::SystemErrorText(errno, platform::Language::English);
    }
    // A file cut short reads as its part that is there; only its close tells.
    if (in && gzclose(in) != Z_OK && why.empty())
        why = "it is damaged or cut short (no complete gzip file).";
    if (out && std::fclose(out) != 0 && why.empty())
        why = platform::SystemErrorText(errno, platform::Language::English);
    if (!why.empty()) {
        Remove();
        throw std::runtime_error("Cannot unpack " + fileName + ": " + why);
    }
}

UnpackedFile::~UnpackedFile() {
    Remove();
}

UnpackedFile::UnpackedFile(UnpackedFile&& other) noexcept
    : path_(std::move(other.path_)), folder_(std::exchange(other.folder_, {})) {}

UnpackedFile& UnpackedFile::operator=(UnpackedFile&& other) noexcept {
    if (this != &other) {
        Remove();
        path_ = std::move(other.path_);
        folder_ = std::exchange(other.folder_, {});
    }
    return *this;
}

void UnpackedFile::Remove() {
    if (folder_.empty()) return;
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
    folder_.clear();
}

}  // namespace vellumor
