// Reading EPS files: the PostScript part of a file (all of it, or the section that a DOS EPS
// binary header points at), read as lines for the header scan or as raw bytes for the job,
// and the scan for the bounding box.
#pragma once

#include "collavo/sheet.h"

#include <cstdint>
#include <string>
#include <vector>

namespace collavo {

// The first four bytes of a DOS EPS file with a binary header: C5 D0 D3 C6.
inline constexpr unsigned char kDosEpsMagic[4] = {0xC5, 0xD0, 0xD3, 0xC6};

class EpsFile {
public:
    EpsFile() = default;
    ~EpsFile();
    EpsFile(const EpsFile&) = delete;
    EpsFile& operator=(const EpsFile&) = delete;

    // Opens `fileName` for reading. Only a regular file is taken: a FIFO, device or
    // directory would block or never end. False (errno set) when it cannot be opened.
    // Never raises. The PostScript part is fixed here, with the file's size at this moment,
    // so a file that keeps growing still ends.
    bool Open(const std::string& fileName);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    // Back to the start of the PostScript part.
    void Rewind();

    bool DosBinary() const { return dosBinary_; }
    long long PostScriptOffset() const { return begin_; }
    long long PostScriptLength() const { return end_ - begin_; }

    // The next line of the PostScript part, ended by CR, LF, form feed or NUL (the LFs right
    // after a CR are skipped); past the end, empty lines. Only the first `keep` bytes of a
    // line are kept; the rest is read over. Raises platform::InOutError on a read error.
    void ReadLine(std::string& line, std::size_t keep = 4096);

    // Up to `n` raw bytes of the PostScript part; 0 at its end. Raises on a read error.
    std::size_t Read(unsigned char* data, std::size_t n);
    // The whole PostScript part, from its start (the file rewound). Raises on a read error.
    std::string ReadAll();
    // Whether the PostScript part begins with "%!". Rewinds. Raises on a read error.
    bool StartsAsPostScript();

    const std::string& Name() const { return name_; }

private:
    bool Fill();  // false at the end of the part

    int fd_ = -1;
    std::string name_;
    bool dosBinary_ = false;
    long long begin_ = 0, end_ = 0, next_ = 0;  // file offsets of the part; next read
    std::vector<unsigned char> buffer_;
    std::size_t pos_ = 0, len_ = 0;
    bool lastEndCR_ = false;
};

// Cuts the next blank-separated integer off `text` (leading blanks first); `def` when nothing
// is left or the item is no whole decimal integer. The item and one blank behind it go.
int ReadBBoxValue(std::string& text, int def);

// The bounding box an EPS file declares, in points. It is the "%%BoundingBox:" of lines 2 to
// 100, its values read by ReadBBoxValue (a missing or unreadable upper corner gives the
// fallback size); given as "(atend)", the one in the file's trailer; with neither, its
// "%%HiResBoundingBox:" (header or trailer). The sheet draws this box and the job puts its
// lower-left corner at the box origin, so both always take the same one.
struct EpsBounds {
    bool found = false;
    double llx = 0, lly = 0, urx = 0, ury = 0;
};

// Values beyond this many points, in either direction, are taken as this: no page is that big,
// and a figure moved further would make the job fail.
inline constexpr double kMaxPoints = 1e6;

// The bounds of an open file; reads from the start of its PostScript part and rewinds it.
// `fallback` is the size for a missing upper corner. Raises platform::InOutError on a read
// error.
EpsBounds ReadEpsBounds(EpsFile& file, SizeCm fallback);

// Checks `fileName` and reads its "%%BoundingBox:" (lines 2 to 100). `size` holds the
// fallback size on entry. False, after an error message, when the file cannot be opened or
// does not start with "%!"; true otherwise. A bounding box found sets kind to bkBoundingBox,
// size and origin; without one (after a message) nothing is changed.
bool ReadEpsHeader(const std::string& fileName, std::uint8_t& kind, SizeCm& size, SizeCm& origin,
                   SheetMessages& messages);

// The messages, with the file name shortened for display.
std::string EpsNotFoundMessage(const std::string& fileName);
std::string NoPostScriptMessage(const std::string& fileName);
std::string NoBoundingBoxMessage(const std::string& fileName);

}  // namespace collavo
