#include "vellumor/unpacked_file.h"

#include "platform/system_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <utility>

namespace vellumor {

namespace {

// The document opened for reading, without waiting: a pipe or a device named as a document
// would otherwise hold the caller until something writes to it. -1 when it cannot be
// opened (the caller's own checks say why); throws for what is no file.
int OpenDocumentFile(const std::string& fileName) {
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
    ::close(fd);
    if (S_ISDIR(st.st_mode)) throw std::runtime_error(fileName + " is a folder, not a document.");
    throw std::runtime_error(fileName + " is a pipe or a device, not a document.");
}

bool StartsWithGzipSignature(int fd) {
    unsigned char magic[2] = {0, 0};
    return ::pread(fd, magic, 2, 0) == 2 && magic[0] == 0x1f && magic[1] == 0x8b;
}

}  // namespace

UnpackedFile::UnpackedFile(const std::string& fileName, std::uint64_t cap) : path_(fileName) {
    const int fd = OpenDocumentFile(fileName);
    if (fd < 0) return;
    if (!StartsWithGzipSignature(fd)) {
        ::close(fd);
        return;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/unpacked-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        const int code = errno;
        ::close(fd);
        throw std::runtime_error("Cannot unpack " + fileName + ": " +
                                 platform::SystemErrorText(code, platform::Language::English));
    }
    folder_ = pattern;
    // The name without ".gz", so that messages and the interpreter see what it is.
    std::string name = std::filesystem::path(fileName).filename().string();
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".gz") == 0)
        name.resize(name.size() - 3);
    path_ = folder_ + "/" + name;
    // The file opened and checked above is the one unpacked (gzdopen takes the descriptor).
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    gzFile in = gzdopen(fd, "rb");
    if (!in) ::close(fd);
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
