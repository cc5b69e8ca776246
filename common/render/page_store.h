// The page list of a document: its pages held compressed, within a budget in memory and beyond
// it in a private temporary file. The page asked for is expanded on demand and kept expanded.
#pragma once

#include "common/render/compressed_page.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>

namespace common::render {

// The QImage format of the pages of `format`.
QImage::Format ImageFormat(PixelFormat format);

// The page list: entry 0 holds page 1. Compressed pages beyond the memory budget are kept in
// an unnamed file of the process's own in $TMPDIR, so memory does not grow with the document;
// a replaced or dropped page's place in it is used again, and it stays within a cap.
class PageStore {
public:
    PageStore();
    ~PageStore();
    PageStore(const PageStore&) = delete;
    PageStore& operator=(const PageStore&) = delete;

    // Puts `page` at `index`, replacing the entry there or appending it after the last one.
    void Put(std::size_t index, CompressedPage page);
    void Clear();
    // Drops the entries from `count` on.
    void Truncate(std::size_t count);
    std::size_t Count() const { return pages_.size(); }
    const PageLayout& Layout(std::size_t index) const { return pages_.at(index).page.Layout(); }
    // The page at `index`, expanded; the last page expanded is kept, so asking again is free.
    QImage Image(std::size_t index) const;

    // Compressed bytes held in memory beyond which pages go to the page file.
    void SetMemoryBudget(std::size_t bytes) { budget_ = bytes; }
    std::size_t MemoryBudget() const { return budget_; }
    // Bytes the page file may take at most; beyond them pages stay in memory.
    void SetFileCap(std::uint64_t bytes) { fileCap_ = bytes; }
    // Bytes the page file takes now (its freed places are used again first).
    std::uint64_t FileBytes() const { return static_cast<std::uint64_t>(fileEnd_); }

    std::size_t HeldBytes() const;    // compressed, in memory and in the page file
    std::size_t MemoryBytes() const;  // compressed, in memory
    std::size_t RawBytes() const;

private:
    struct Entry {
        CompressedPage page;
        bool inFile = false;
        long long offset = 0;  // in the page file
        std::size_t bytes = 0;
    };
    struct FileCloser {
        void operator()(std::FILE* file) const;
    };
    void Release(Entry& entry);
    long long Allocate(std::size_t bytes);  // -1: no place within the cap
    void Free(long long offset, std::size_t bytes);

    std::vector<Entry> pages_;
    std::size_t budget_;
    std::size_t inMemory_ = 0;
    std::unique_ptr<std::FILE, FileCloser> file_;
    long long fileEnd_ = 0;
    std::uint64_t fileCap_ = std::uint64_t{2048} << 20;
    std::map<long long, std::size_t> free_;  // freed places of the file: offset, bytes
    mutable std::size_t cachedIndex_ = 0;
    mutable QImage cached_;  // null when nothing is kept
};

}  // namespace common::render
