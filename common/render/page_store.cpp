#include "common/render/page_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <string>

namespace common::render {

namespace {

// Held pages in memory by default; the rest goes to the page file.
constexpr std::size_t kDefaultBudget = 256u << 20;

}  // namespace

QImage::Format ImageFormat(PixelFormat format) {
    switch (format) {
        case PixelFormat::Mono:
            return QImage::Format_Mono;
        case PixelFormat::Indexed8:
            return QImage::Format_Indexed8;
        case PixelFormat::RGB32:
            return QImage::Format_RGB32;
        case PixelFormat::BGR888:
            return QImage::Format_BGR888;
        case PixelFormat::RGB555:
            return QImage::Format_RGB555;
        case PixelFormat::Invalid:
            break;
    }
    return QImage::Format_Invalid;
}

QImage CompressedPage::Expand() const {
    return ExpandFrom(data_);
}

QImage CompressedPage::ExpandFrom(const std::vector<char>& data) const {
    if (layout_.width <= 0 || layout_.height <= 0) return {};
    QImage image(layout_.width, layout_.height, ImageFormat(layout_.format));
    if (image.isNull() || image.bytesPerLine() != layout_.bytesPerLine)
        throw std::runtime_error("Not enough memory to show the page");
    if (!layout_.colorTable.empty())
        image.setColorTable(QList<QRgb>(layout_.colorTable.begin(), layout_.colorTable.end()));
    ExpandInto(data, image.bits());
    return image;
}

namespace {

// An unnamed file in $TMPDIR (the system's temporary folder otherwise): removed as it is
// made, so it goes with the process however that ends.
int UnnamedFile() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pages-XXXXXX";
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) unlink(pattern.c_str());
    return fd;
}

}  // namespace

void PageStore::FileCloser::operator()(std::FILE* file) const {
    std::fclose(file);
}

long long PageStore::Allocate(std::size_t bytes) {
    // The first freed extent that is large enough; else the end, within the cap.
    for (auto free = free_.begin(); free != free_.end(); ++free) {
        if (free->second < bytes) continue;
        const long long offset = free->first;
        const std::size_t left = free->second - bytes;
        free_.erase(free);
        if (left > 0) free_[offset + static_cast<long long>(bytes)] = left;
        return offset;
    }
    if (static_cast<std::uint64_t>(fileEnd_) + bytes > fileCap_) return -1;
    const long long offset = fileEnd_;
    fileEnd_ += static_cast<long long>(bytes);
    return offset;
}

void PageStore::Free(long long offset, std::size_t bytes) {
    if (bytes == 0) return;
    auto [at, added] = free_.emplace(offset, bytes);
    // Joined with its neighbours, so that a larger page fits again.
    if (auto next = std::next(at);
        next != free_.end() && at->first + static_cast<long long>(at->second) == next->first) {
        at->second += next->second;
        free_.erase(next);
    }
    if (at != free_.begin()) {
        auto before = std::prev(at);
        if (before->first + static_cast<long long>(before->second) == at->first) {
            before->second += at->second;
            free_.erase(at);
            at = before;
        }
    }
    // A free tail goes back to the file system.
    if (at->first + static_cast<long long>(at->second) == fileEnd_) {
        fileEnd_ = at->first;
        free_.erase(at);
        if (file_) {
            // A failure only leaves the blocks taken until the file goes.
            const int shrunk = ftruncate(fileno(file_.get()), static_cast<off_t>(fileEnd_));
            static_cast<void>(shrunk);
        }
    }
}

PageStore::PageStore() : budget_(kDefaultBudget) {}

PageStore::~PageStore() = default;

void PageStore::Release(Entry& entry) {
    if (!entry.inFile) {
        inMemory_ -= entry.page.HeldBytes();
        return;
    }
    Free(entry.offset, entry.bytes);
    entry.inFile = false;
}

void PageStore::Put(std::size_t index, CompressedPage page) {
    Entry entry{std::move(page)};
    const std::size_t bytes = entry.page.HeldBytes();
    // The entry it replaces gives its place back first.
    if (index < pages_.size()) Release(pages_[index]);
    if (inMemory_ + bytes > budget_ && bytes > 0) {
        // The file is unnamed (removed as it is made) and the process's own.
        if (!file_) {
            const int fd = UnnamedFile();
            if (fd >= 0) file_.reset(fdopen(fd, "w+b"));
        }
        const long long offset = file_ ? Allocate(bytes) : -1;
        if (offset >= 0) {
            std::vector<char> data = entry.page.TakeData();
            const ssize_t written =
                pwrite(fileno(file_.get()), data.data(), data.size(), static_cast<off_t>(offset));
            if (written == static_cast<ssize_t>(data.size())) {
                entry.inFile = true;
                entry.offset = offset;
                entry.bytes = data.size();
            } else {
                // A full disk: the page stays in memory rather than being lost.
                entry.page.RestoreData(std::move(data));
                Free(offset, bytes);
            }
        }
        // Beyond the file's cap the page stays in memory too.
    }
    if (!entry.inFile) inMemory_ += entry.page.HeldBytes();
    if (index < pages_.size()) {
        pages_[index] = std::move(entry);
        if (index == cachedIndex_) cached_ = QImage();
    } else {
        pages_.push_back(std::move(entry));
    }
}
void PageStore::Clear() {
    pages_.clear();
    inMemory_ = 0;
    cached_ = QImage();
    if (file_) {
        // The file's blocks go back; a long document must not leave them taken.
        if (ftruncate(fileno(file_.get()), 0) != 0) file_.reset();
    }
    fileEnd_ = 0;
    free_.clear();
}

void PageStore::Truncate(std::size_t count) {
    while (pages_.size() > count) {
        Release(pages_.back());
        pages_.pop_back();
    }
    if (cachedIndex_ >= count) cached_ = QImage();
}

QImage PageStore::Image(std::size_t index) const {
    if (cached_.isNull() || cachedIndex_ != index) {
        cached_ = QImage();  // release the old page before the new one is expanded
        const Entry& entry = pages_.at(index);
        if (entry.inFile) {
            std::vector<char> data(entry.bytes);
            const ssize_t got = pread(fileno(file_.get()), data.data(), data.size(),
                                      static_cast<off_t>(entry.offset));
            if (got != static_cast<ssize_t>(data.size()))
                throw std::runtime_error("A held page could not be read back");
            cached_ = entry.page.ExpandFrom(data);
        } else {
            cached_ = entry.page.Expand();
        }
        cachedIndex_ = index;
    }
    return cached_;
}

std::size_t PageStore::HeldBytes() const {
    std::size_t total = 0;
    for (const Entry& entry : pages_) total += entry.inFile ? entry.bytes : entry.page.HeldBytes();
    return total;
}

std::size_t PageStore::MemoryBytes() const {
    return inMemory_;
}

std::size_t PageStore::RawBytes() const {
    std::size_t total = 0;
    for (const Entry& entry : pages_) total += entry.page.Layout().RawBytes();
    return total;
}

}  // namespace common::render
