/*
 * Finds the structure of a PostScript document from its "%%" comments and judges whether its pages
 * may be taken one by one. IndexDocument works on bytes in memory and IndexFile on a file read in
 * chunks. Both find the PostScript section and hand a line reader to ScanSection, which records
 * comment lines and the stretches to skip. Builder then turns that Scan into header, prolog,
 * setup, page and trailer ranges, reads the values and gives its verdict last, since that depends
 * on all of them. WritePageSelection and ForEachLine work from the same ranges, as byte offsets
 * into the whole input.
 */
#include "common/postscript/page_index.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common::postscript {

namespace {

using u64 = std::uint64_t;

// Splits [begin, end) of a text into lines ending at LF, CR LF or a lone CR. The position of
// the next CR is kept between lines, so each byte is looked at by memchr about twice.
class LineSplitter {
public:
    LineSplitter(std::string_view text, u64 begin, u64 end)
        : data_(text.data()), pos_(begin), begin_(begin), end_(end), nextCr_(begin) {
        // Next renews nextCr_ only when it lies behind pos_, so it must be a real position from
        // the start. Left at begin, it would be taken for a CR at the first byte.
        FindCr();
    }

    // Gives the next line with its line end included, so successive lines abut and cover the range
    // without gaps. For "a\r\nb" the CR is at 1 and the LF at 2: the first line is [0, 3), and the
    // second is [3, 4), which has no line end.
    bool Next(u64& lineBegin, u64& lineEnd) {
        if (pos_ >= end_) return false;
        lineBegin = pos_;
        // A CR at or after pos_ is still the nearest one, so a text with few CRs is not searched
        // again for each line.
        if (nextCr_ < pos_) FindCr();
        const void* lf = std::memchr(data_ + pos_, '\n', end_ - pos_);
        u64 lfPos = lf ? static_cast<u64>(static_cast<const char*>(lf) - data_) : end_;
        if (nextCr_ < lfPos) {
            // The CR comes before any LF, so it ends the line, and an LF directly after it belongs
            // to the same line end.
            lineEnd = nextCr_ + 1;
            if (lineEnd < end_ && data_[lineEnd] == '\n') ++lineEnd;
        } else {
            lineEnd = lfPos < end_ ? lfPos + 1 : end_;
        }
        pos_ = lineEnd;
        return true;
    }

    u64 Position() const { return pos_; }
    u64 End() const { return end_; }
    // The bytes of the line Next gave last.
    std::string_view Line(u64 lineBegin, u64 lineEnd) const {
        return {data_ + lineBegin, lineEnd - lineBegin};
    }

    // Goes on at the first line start at or after p.
    void SeekLineStartFrom(u64 p) {
        if (p >= end_) {
            pos_ = end_;
            return;
        }
        pos_ = p;
        if (!IsLineStart(p)) {
            u64 b, e;
            Next(b, e);
        }
    }

private:
    bool IsLineStart(u64 p) const {
        if (p <= begin_) return true;
        const char before = data_[p - 1];
        // A CR followed by LF is only half a line end, so the place between the two does not count
        // as a line start.
        return before == '\n' || (before == '\r' && (p >= end_ || data_[p] != '\n'));
    }

    // Sets nextCr_ to the first CR at or after pos_, or to end_ when there is none. With end_ as
    // the mark for "none", the comparison with the LF position in Next needs no special case.
    void FindCr() {
        const void* cr = pos_ < end_ ? std::memchr(data_ + pos_, '\r', end_ - pos_) : nullptr;
        nextCr_ = cr ? static_cast<u64>(static_cast<const char*>(cr) - data_) : end_;
    }

    const char* data_;
    u64 pos_, begin_, end_, nextCr_;
};

// The same over a file, read a chunk at a time into one buffer that is used again: reading a
// long document into a fresh buffer of its size cost three times what indexing it does (the
// pages of the buffer are faulted in one by one), and a mapping of the file would kill the
// process when the file is truncated meanwhile. A line longer than the buffer grows it; binary
// sections skipped by their counts are not read at all. A file that ends before `end` (it was
// truncated while read) ends there.
class FileLines {
public:
    // Nothing is read here: the buffer starts empty at begin and the first Next fills it. The name
    // is kept by reference for error texts, so the caller's string must outlive this object. A
    // chunk of 0 becomes 1, because Fill grows the buffer by doubling and 0 would stay 0.
    FileLines(int fd, u64 begin, u64 end, std::size_t chunk, const std::string& name)
        : fd_(fd),
          name_(name),
          buffer_(std::max<std::size_t>(chunk, 1)),
          pos_(begin),
          begin_(begin),
          end_(end),
          bufferBegin_(begin),
          bufferEnd_(begin) {}

    // Tries to find the end of the line at pos_ in the bytes held and, when they do not decide it,
    // calls Fill and starts over. Each Fill either adds bytes or lowers end_ to what is held, so
    // the loop ends. Fill is given pos_, which keeps the whole line from its start in the buffer
    // for Line.
    bool Next(u64& lineBegin, u64& lineEnd) {
        for (;;) {
            if (pos_ >= end_) return false;
            if (pos_ >= bufferEnd_) {
                Fill(pos_);
                continue;
            }
            const void* lf = std::memchr(At(pos_), '\n', bufferEnd_ - pos_);
            const u64 lfPos = lf ? Offset(lf) : kNone;
            // cr_ and crSearched_ are file offsets, not buffer positions, so they stay valid when
            // Fill moves the bytes. cr_ is searched for again once it lies behind pos_; when no CR
            // was found, only the bytes added since crSearched_ are looked at.
            if (cr_ == kNone ? crSearched_ < bufferEnd_ : cr_ < pos_) {
                // Up to cr_ (or crSearched_) there is no CR: the search goes on from there.
                const u64 from = cr_ == kNone ? std::max(pos_, crSearched_) : pos_;
                const void* cr = std::memchr(At(from), '\r', bufferEnd_ - from);
                cr_ = cr ? Offset(cr) : kNone;
                crSearched_ = bufferEnd_;
            }
            u64 end;
            if (cr_ != kNone && (lfPos == kNone || cr_ < lfPos)) {
                // A CR as the last byte held could be the first half of a CR LF. Without reading
                // on, the LF would come out as an empty line of its own. At end_ nothing can
                // follow, so the CR alone ends the line.
                if (cr_ + 1 == bufferEnd_ && bufferEnd_ < end_) {
                    Fill(pos_);  // whether a LF follows is in the next chunk
                    continue;
                }
                end = cr_ + 1;
                if (end < bufferEnd_ && *At(end) == '\n') ++end;
            } else if (lfPos != kNone) {
                end = lfPos + 1;
            } else if (bufferEnd_ >= end_) {
                // Last line of the section, without a line end.
                end = end_;
            } else {
                Fill(pos_);  // the line goes on in the next chunk
                continue;
            }
            lineBegin = pos_;
            lineEnd = pos_ = end;
            return true;
        }
    }

    u64 Position() const { return pos_; }
    u64 End() const { return end_; }
    // The view points into buffer_, which Fill moves or reallocates. It holds until the next call
    // of Next or SeekLineStartFrom, and only for the line Next gave last.
    std::string_view Line(u64 lineBegin, u64 lineEnd) const {
        return {At(lineBegin), lineEnd - lineBegin};
    }

    void SeekLineStartFrom(u64 p) {
        if (p >= end_) {
            pos_ = end_;
            return;
        }
        // Bytes between the old position and p are not read unless they are already in the buffer:
        // Fill starts afresh at p - 1 when that lies beyond what is held.
        pos_ = p;
        if (p <= begin_) return;
        // The byte before p, and p itself when it may be the LF of a CR LF.
        if (p - 1 < bufferBegin_) Fill(p - 1);
        while (bufferEnd_ <= p && bufferEnd_ < end_) Fill(p - 1);
        // Fill may have lowered end_ to or below p when the file turned out shorter, so the
        // position is checked against it once more before At reads a byte.
        if (pos_ >= end_) {
            pos_ = end_;
            return;
        }
        const char before = *At(p - 1);
        if (before == '\n' || (before == '\r' && (p >= bufferEnd_ || *At(p) != '\n'))) return;
        u64 b, e;
        Next(b, e);
    }

private:
    static constexpr u64 kNone = ~u64{0};

    // The offset must lie within the bytes held, from bufferBegin_ to bufferEnd_; the callers see
    // to it by calling Fill first.
    const char* At(u64 offset) const { return buffer_.data() + (offset - bufferBegin_); }
    u64 Offset(const void* at) const {
        return bufferBegin_ + static_cast<u64>(static_cast<const char*>(at) - buffer_.data());
    }

    // Keeps the buffer's bytes from `from` on (none when `from` lies outside them) and reads
    // at least one byte more, or finds the file's end.
    void Fill(u64 from) {
        if (from < bufferBegin_ || from > bufferEnd_) {
            // Nothing held is of use, so the buffer becomes empty at the new place. This is what
            // lets a long binary section be passed without reading it.
            bufferBegin_ = bufferEnd_ = from;
        } else if (from > bufferBegin_) {
            std::memmove(buffer_.data(), At(from), bufferEnd_ - from);
            bufferBegin_ = from;
        }
        const std::size_t held = bufferEnd_ - bufferBegin_;
        // The buffer is full of bytes that must be kept, so it is doubled. After that there is
        // room for at least one byte, and a read of 0 bytes can mean only the end of the file.
        if (held == buffer_.size()) buffer_.resize(buffer_.size() * 2);
        // Capped at end_, so bytes added to the file after its size was taken are not read. With a
        // buffer of 65536, 1000 bytes held and 500 left before end_, 500 are asked for.
        const std::size_t want =
            static_cast<std::size_t>(std::min<u64>(buffer_.size() - held, end_ - bufferEnd_));
        for (;;) {
            // pread takes its offset explicitly and leaves the descriptor's own position alone. It
            // may give fewer bytes than asked for; the callers simply call Fill again when they
            // need more.
            const ssize_t n =
                ::pread(fd_, buffer_.data() + held, want, static_cast<off_t>(bufferEnd_));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw std::system_error(errno, std::generic_category(), "read " + name_);
            if (n == 0) {
                // The file is shorter than expected: from here on its end is what was read, and
                // End() passes that on to the scan.
                end_ = bufferEnd_;
            } else {
                bufferEnd_ += static_cast<u64>(n);
            }
            return;
        }
    }

    int fd_;
    const std::string& name_;
    std::vector<char> buffer_;
    u64 pos_, begin_, end_;
    u64 bufferBegin_, bufferEnd_;  // the file's bytes the buffer holds
    u64 cr_ = kNone, crSearched_ = 0;
};

// The comments the index makes use of. None stands for other lines, which the scan drops.
enum class Kw : unsigned char {
    Page,
    Pages,
    PageOrder,
    BoundingBox,
    HiResBoundingBox,
    PageBoundingBox,
    Orientation,
    PageOrientation,
    DocumentMedia,
    PageMedia,
    Continue,
    EndComments,
    BeginProlog,
    EndProlog,
    BeginSetup,
    EndSetup,
    BeginDefaults,
    EndDefaults,
    Trailer,
    Eof,
    BeginDocument,
    EndDocument,
    BeginData,
    BeginBinary,
    None,
};

struct Keyword {
    Kw kw;
    std::string_view text;
};

// Grouped by their third byte (in capitals), so a line is compared with a few at most.
constexpr Keyword kP[] = {{Kw::Page, "%%PAGE:"},
                          {Kw::Pages, "%%PAGES:"},
                          {Kw::PageOrder, "%%PAGEORDER:"},
                          {Kw::PageBoundingBox, "%%PAGEBOUNDINGBOX:"},
                          {Kw::PageOrientation, "%%PAGEORIENTATION:"},
                          {Kw::PageMedia, "%%PAGEMEDIA:"}};
constexpr Keyword kB[] = {
    {Kw::BoundingBox, "%%BOUNDINGBOX:"},    {Kw::BeginProlog, "%%BEGINPROLOG"},
    {Kw::BeginSetup, "%%BEGINSETUP"},       {Kw::BeginDefaults, "%%BEGINDEFAULTS"},
    {Kw::BeginDocument, "%%BEGINDOCUMENT"}, {Kw::BeginData, "%%BEGINDATA:"},
    {Kw::BeginBinary, "%%BEGINBINARY:"}};
constexpr Keyword kE[] = {{Kw::EndComments, "%%ENDCOMMENTS"}, {Kw::EndProlog, "%%ENDPROLOG"},
                          {Kw::EndSetup, "%%ENDSETUP"},       {Kw::EndDefaults, "%%ENDDEFAULTS"},
                          {Kw::EndDocument, "%%ENDDOCUMENT"}, {Kw::Eof, "%%EOF"}};

// The keywords as the document spells them (the tables above are in capitals).
constexpr std::string_view Spelling(Kw kw) {
    // ScanSection and Value cut the keyword off a line by the length of this text, so a colon
    // given here is not part of the value. Changing a spelling changes both what is matched and
    // where its value begins.
    switch (kw) {
        case Kw::Page:
            return "%%Page:";
        case Kw::Pages:
            return "%%Pages:";
        case Kw::PageOrder:
            return "%%PageOrder:";
        case Kw::BoundingBox:
            return "%%BoundingBox:";
        case Kw::HiResBoundingBox:
            return "%%HiResBoundingBox:";
        case Kw::PageBoundingBox:
            return "%%PageBoundingBox:";
        case Kw::Orientation:
            return "%%Orientation:";
        case Kw::PageOrientation:
            return "%%PageOrientation:";
        case Kw::DocumentMedia:
            return "%%DocumentMedia:";
        case Kw::PageMedia:
            return "%%PageMedia:";
        case Kw::Continue:
            return "%%+";
        case Kw::EndComments:
            return "%%EndComments";
        case Kw::BeginProlog:
            return "%%BeginProlog";
        case Kw::EndProlog:
            return "%%EndProlog";
        case Kw::BeginSetup:
            return "%%BeginSetup";
        case Kw::EndSetup:
            return "%%EndSetup";
        case Kw::BeginDefaults:
            return "%%BeginDefaults";
        case Kw::EndDefaults:
            return "%%EndDefaults";
        case Kw::Trailer:
            return "%%Trailer";
        case Kw::Eof:
            return "%%EOF";
        case Kw::BeginDocument:
            return "%%BeginDocument";
        case Kw::EndDocument:
            return "%%EndDocument";
        case Kw::BeginData:
            return "%%BeginData:";
        case Kw::BeginBinary:
            return "%%BeginBinary:";
        case Kw::None:
            return "";
    }
    return "";
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Compares only the beginning of the line, the rest being the value. The colon in the spelling
// keeps similar comments apart: "%%Pages: 3" does not match "%%Page:", because its seventh
// character is "s" and not ":".
bool StartsWith(std::string_view line, Kw kw, bool ignoreCase) {
    const std::string_view spelled = Spelling(kw);
    if (line.size() < spelled.size()) return false;
    if (!ignoreCase) return line.compare(0, spelled.size(), spelled) == 0;
    for (std::size_t i = 0; i < spelled.size(); ++i) {
        if (Upper(line[i]) != Upper(spelled[i])) return false;
    }
    return true;
}

// No keyword of a table is the beginning of another in the same table, so at most one can match
// and their order does not affect the result.
template <std::size_t N>
Kw FirstOf(std::string_view line, const Keyword (&table)[N], bool ignoreCase) {
    for (const Keyword& k : table) {
        if (StartsWith(line, k.kw, ignoreCase)) return k.kw;
    }
    return Kw::None;
}

// Chooses by the third byte, so an ordinary "%" comment is rejected after two bytes and other
// structure comments after a few comparisons. With ignoreCase off the third byte must be a
// capital, as in the spellings.
Kw Classify(std::string_view content, bool ignoreCase) {
    if (content.size() < 3 || content[0] != '%' || content[1] != '%') return Kw::None;
    const char third = ignoreCase ? Upper(content[2]) : content[2];
    switch (third) {
        case 'P':
            return FirstOf(content, kP, ignoreCase);
        case 'B':
            return FirstOf(content, kB, ignoreCase);
        case 'E':
            return FirstOf(content, kE, ignoreCase);
        case 'H':
            return StartsWith(content, Kw::HiResBoundingBox, ignoreCase) ? Kw::HiResBoundingBox
                                                                         : Kw::None;
        case 'O':
            return StartsWith(content, Kw::Orientation, ignoreCase) ? Kw::Orientation : Kw::None;
        case 'D':
            return StartsWith(content, Kw::DocumentMedia, ignoreCase) ? Kw::DocumentMedia
                                                                      : Kw::None;
        case 'T':
            return StartsWith(content, Kw::Trailer, ignoreCase) ? Kw::Trailer : Kw::None;
        case '+':
            return Kw::Continue;
        default:
            return Kw::None;
    }
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Splits off the next blank-separated word of `text`.
std::string_view NextWord(std::string_view& text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    std::size_t j = i;
    while (j < text.size() && !IsBlank(text[j])) ++j;
    const std::string_view word = text.substr(i, j - i);
    text.remove_prefix(j);
    return word;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Accepts the word only as a whole: "12" and "+12" are numbers, "12pt" is not. The plus sign is
// removed first because from_chars does not take one. A number too large for long long is refused
// as well.
bool ParseInt(std::string_view word, long long& value) {
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    if (word.empty()) return false;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    return ec == std::errc() && end == word.data() + word.size();
}

// A finite number ("inf" and "nan" are no sizes).
bool ParseReal(std::string_view word, double& value) {
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    if (word.empty()) return false;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    return ec == std::errc() && end == word.data() + word.size() && std::isfinite(value);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Upper(a[i]) != Upper(b[i])) return false;
    }
    return true;
}

// A line holds nothing for the interpreter: only blanks and control characters (a ^D or ^Z
// after the end of a job, NULs of padding).
bool IsBlankLine(std::string_view content) {
    for (char c : content) {
        // The cast matters where char is signed: a byte such as 0xE9 would be negative there and
        // pass for a control character.
        if (static_cast<unsigned char>(c) > ' ') return false;
    }
    return true;
}

// One structure comment that the scan kept. Its content is held as an offset into Scan::text and
// not as a view, because that string is reallocated as it grows and the reader's buffer is used
// again.
struct Event {
    Kw kw;
    u64 begin, contentEnd, end;  // the line: its content ends at contentEnd, its end at end
    std::size_t text;            // where its content lies in Scan::text
};

// The first pass over a PostScript section: its structure comments (outside binary
// sections), its binary sections, and its embedded documents paired.
struct Scan {
    u64 sectionBegin = 0, sectionEnd = 0;
    std::vector<Event> events;
    std::vector<bool> inner;         // per event: inside an embedded document
    std::vector<ByteRange> skipped;  // binary data and insides of documents, merged
    u64 firstNonComment;             // the first line that does not begin with "%"
    u64 lastContent;                 // the start of the last line the interpreter reads
    // Tells a real lastContent from its starting value, which is the section's begin.
    bool anyContent = false;
    bool epsFirstLine = false;  // the first line says "%!PS-Adobe-n EPSF-n"
    std::string text;           // the contents of the events' lines, one after the other
};

// The count of "%%BeginData: n [type [Bytes|Lines]]" or "%%BeginBinary: n".
bool SectionCount(std::string_view value, bool data, u64& count, bool& lines) {
    long long n = 0;
    if (!ParseInt(NextWord(value), n) || n < 0) return false;
    count = static_cast<u64>(n);
    lines = false;
    if (data) {
        NextWord(value);  // the type
        lines = EqualsNoCase(NextWord(value), "Lines");
    }
    return true;
}

// `lines` (a LineSplitter or FileLines) runs from the section's begin to its end.
template <class Lines>
Scan ScanSection(Lines& lines, u64 begin, bool ignoreCase) {
    Scan s;
    s.sectionBegin = begin;
    s.lastContent = begin;
    bool nonComment = false;  // a line that does not begin with "%" was seen
    std::vector<ByteRange> binary;
    u64 b, e;
    bool first = true;
    while (lines.Next(b, e)) {
        const std::string_view line = lines.Line(b, e);
        const u64 contentEnd = e - LineEndLength(line);
        const std::string_view content = line.substr(0, contentEnd - b);
        if (first) {
            // Looks at the first line of the section, so in a file with a DOS EPS header it is the
            // first line of the PostScript part that counts.
            s.epsFirstLine =
                content.starts_with("%!PS-Adobe-") && content.find("EPSF-") != content.npos;
            first = false;
        }
        // Empty lines count as not beginning with "%", so they set firstNonComment and thereby end
        // the header, but they are not content.
        if (content.empty() || content[0] != '%') {
            if (!nonComment) {
                s.firstNonComment = b;
                nonComment = true;
            }
            if (!IsBlankLine(content)) {
                s.lastContent = b;
                s.anyContent = true;
            }
            continue;
        }
        const Kw kw = Classify(content, ignoreCase);
        if (kw == Kw::None) continue;
        // Continuation lines are kept only where they continue a value that is read.
        if (kw == Kw::Continue &&
            (s.events.empty() || s.events.back().end != b ||
             (s.events.back().kw != Kw::DocumentMedia && s.events.back().kw != Kw::Continue))) {
            continue;
        }
        s.events.push_back({kw, b, contentEnd, e, s.text.size()});
        // The text is copied because `content` may point into the buffer of FileLines, which the
        // next read overwrites.
        s.text += content;
        if (kw != Kw::BeginData && kw != Kw::BeginBinary) continue;
        u64 count = 0;
        bool countLines = false;
        const std::string_view value = content.substr(Spelling(kw).size());
        if (!SectionCount(value, kw == Kw::BeginData, count, countLines) || count == 0) continue;
        // The reader stands just behind the comment line, which is where the counted data begins.
        const u64 dataBegin = lines.Position();
        const u64 end = lines.End();
        if (dataBegin >= end) continue;
        if (countLines) {
            u64 lb, le;
            // Lines are counted with the same rules for line ends as everywhere else; the loop
            // stops early when the section ends first.
            for (u64 i = 0; i < count && lines.Next(lb, le); ++i) {
            }
        } else {
            // The count is compared with what is left before it is added, so a huge count cannot
            // overflow and ends at the section's end. With data at 200 and a count of 50 the
            // search starts at 250; if the line around 250 ends at 253, the binary range is [200,
            // 253) and the scan goes on at a line start.
            lines.SeekLineStartFrom(count > end - dataBegin ? end : dataBegin + count);
        }
        binary.push_back({dataBegin, lines.Position()});
        // Binary data ends the header comments even when its first byte happens to be "%", as its
        // lines are not looked at one by one.
        if (!nonComment) {
            s.firstNonComment = dataBegin;
            nonComment = true;
        }
        s.lastContent = dataBegin;
        s.anyContent = true;
    }
    // Asked for only after the loop, because FileLines lowers its end when the file turns out
    // shorter.
    s.sectionEnd = lines.End();
    if (!nonComment) s.firstNonComment = s.sectionEnd;

    // Embedded documents. Begin and end lines pair as brackets; a begin line left without
    // its end line ends with its own first %%EOF, and one without either is none.
    const std::size_t n = s.events.size();
    // Pairing is done once in advance to learn which begin lines have an end line at all. The
    // second pass needs this when it meets an %%EOF: in BeginDocument, EOF, EndDocument the
    // document must run to its end line and not stop at the %%EOF.
    std::vector<char> matched(n, 0);
    {
        std::vector<std::size_t> open;
        for (std::size_t i = 0; i < n; ++i) {
            if (s.events[i].kw == Kw::BeginDocument) {
                open.push_back(i);
            } else if (s.events[i].kw == Kw::EndDocument && !open.empty()) {
                matched[open.back()] = 1;
                open.pop_back();
            }
        }
    }
    // A document from its begin line to the end of its last line. The interior is the part to
    // skip: without both bracket lines, but with the %%EOF line where that ends it.
    struct Doc {
        u64 begin, interiorBegin, interiorEnd, end;
    };
    std::vector<Doc> docs;
    {
        std::vector<std::size_t> open;
        for (std::size_t i = 0; i < n; ++i) {
            const Event& ev = s.events[i];
            if (ev.kw == Kw::BeginDocument) {
                open.push_back(i);
            } else if (ev.kw == Kw::EndDocument && !open.empty()) {
                const Event& bd = s.events[open.back()];
                // The stack makes an end line close the innermost open document, so nested
                // documents pair correctly.
                docs.push_back({bd.begin, bd.end, ev.begin, ev.end});
                open.pop_back();
            } else if (ev.kw == Kw::Eof && !open.empty() && !matched[open.back()]) {
                const Event& bd = s.events[open.back()];
                docs.push_back({bd.begin, bd.end, ev.end, ev.end});
                open.pop_back();
            }
        }
    }
    // By begin, and the longer first on a tie, so that an enclosing document comes before those
    // nested in it.
    std::sort(docs.begin(), docs.end(), [](const Doc& a, const Doc& b) {
        return a.begin < b.begin || (a.begin == b.begin && a.end > b.end);
    });
    std::vector<Doc> outer;
    for (const Doc& d : docs) {
        // Keeps the outermost documents. Of [100, 500), [200, 300) and [600, 700) the second
        // begins before 500 and is dropped, since the first covers it.
        if (outer.empty() || d.begin >= outer.back().end) outer.push_back(d);
    }
    s.inner.assign(n, false);
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const u64 at = s.events[i].begin;
        while (k < outer.size() && outer[k].end <= at) ++k;
        // The begin line itself starts at the document's begin and so is not inner: Builder must
        // see it, because it ends the header comments. Lines after it, up to the document's end,
        // are inner, so an embedded %%Page or %%Trailer is not taken for one of the outer
        // document.
        if (k < outer.size() && outer[k].begin < at) s.inner[i] = true;
    }

    std::vector<ByteRange> all = binary;
    for (const Doc& d : outer) {
        if (d.interiorEnd > d.interiorBegin) all.push_back({d.interiorBegin, d.interiorEnd});
    }
    std::sort(all.begin(), all.end(),
              [](const ByteRange& a, const ByteRange& b) { return a.begin < b.begin; });
    for (const ByteRange& r : all) {
        // Binary data inside an embedded document overlaps that document's range, so the two
        // become one; ranges that merely touch are joined too. [100, 200), [150, 260) and [260,
        // 300) give [100, 300). The result is sorted and without overlaps, which ForEachLine
        // needs.
        if (!s.skipped.empty() && r.begin <= s.skipped.back().end) {
            s.skipped.back().end = std::max(s.skipped.back().end, r.end);
        } else {
            s.skipped.push_back(r);
        }
    }
    return s;
}

// The PostScript section of a file: all of it, or the part a DOS EPS header points to.
// `start` holds the file's first 30 bytes (fewer when it has fewer), `size` is its length.
ByteRange PostScriptSection(std::string_view start, u64 size, bool& dosEps) {
    // Read as unsigned: as signed chars, bytes from 0x80 up would be negative and not equal the
    // constants below.
    const auto* u = reinterpret_cast<const unsigned char*>(start.data());
    dosEps = start.size() >= 4 && u[0] == 0xC5 && u[1] == 0xD0 && u[2] == 0xD3 && u[3] == 0xC6;
    if (!dosEps) return {0, size};
    if (start.size() < 30) return {};
    auto le32 = [&](std::size_t at) {
        // Each byte is widened before it is shifted, since a byte of 0x80 or more shifted by 24
        // does not fit an int. Reading byte by byte also works for any alignment and byte order of
        // the machine.
        return static_cast<u64>(u[at]) | static_cast<u64>(u[at + 1]) << 8 |
               static_cast<u64>(u[at + 2]) << 16 | static_cast<u64>(u[at + 3]) << 24;
    };
    const u64 offset = le32(4), length = le32(8);
    if (offset < 30 || offset >= size) return {};  // the header itself is 30 bytes
    // Both numbers are at most 32 bits wide, so their sum cannot overflow here. An offset of 30
    // and a length of 5000 in a file of 4000 bytes give [30, 4000).
    return {offset, std::min<u64>(offset + length, size)};
}

// All four numbers or none: at the first that is missing or unreadable the untouched box is
// returned, so a half-read box cannot arise. Words after the fourth are ignored.
BoundingBox ParseBox(std::string_view value) {
    BoundingBox box;
    double v[4];
    for (double& x : v) {
        if (!ParseReal(NextWord(value), x)) return box;
    }
    box = {v[0], v[1], v[2], v[3], true};
    return box;
}

Orientation ParseOrientation(std::string_view value) {
    const std::string_view word = NextWord(value);
    if (EqualsNoCase(word, "Portrait")) return Orientation::Portrait;
    if (EqualsNoCase(word, "Landscape")) return Orientation::Landscape;
    return Orientation::Unknown;
}

PageOrder ParseOrder(std::string_view value) {
    const std::string_view word = NextWord(value);
    if (EqualsNoCase(word, "Ascend")) return PageOrder::Ascend;
    if (EqualsNoCase(word, "Descend")) return PageOrder::Descend;
    if (EqualsNoCase(word, "Special")) return PageOrder::Special;
    return PageOrder::Unknown;
}

// A text of a comment: a word, or a PostScript string in parentheses (which may hold blanks).
std::string_view NextText(std::string_view& value) {
    while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
    if (value.empty() || value.front() != '(') return NextWord(value);
    int depth = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash takes the next character with it, so "\)" does not close the string. Inner
        // parentheses must balance: "(A (big) one) 612" gives the text "A (big) one" and leaves "
        // 612" in value. Escapes are not decoded.
        if (value[i] == '\\') {
            ++i;
        } else if (value[i] == '(') {
            ++depth;
        } else if (value[i] == ')' && --depth == 0) {
            const std::string_view text = value.substr(1, i - 1);
            value.remove_prefix(i + 1);
            return text;
        }
    }
    // The string is never closed: all after its first parenthesis is the text, and nothing is left
    // for the numbers that would follow.
    const std::string_view text = value.substr(1);
    value = {};
    return text;
}

// Reads a name and two sizes and ignores the rest. Without a name there is no medium. A size that
// cannot be read is set to 0 explicitly, since ParseReal may already have stored an infinite value
// before refusing it, and since DocumentValues uses the same Media again for the next line.
bool ParseMedia(std::string_view value, Media& media) {
    const std::string_view name = NextText(value);
    if (name.empty()) return false;
    media.name = std::string(name);
    if (!ParseReal(NextWord(value), media.width)) media.width = 0;
    if (!ParseReal(NextWord(value), media.height)) media.height = 0;
    return true;
}

std::string StripParens(std::string_view label) {
    if (label.size() >= 2 && label.front() == '(' && label.back() == ')') {
        label = label.substr(1, label.size() - 2);
    }
    return std::string(label);
}

// "%%Page: label ordinal": the last word is the ordinal when there are two or more.
void ParsePage(std::string_view value, PageEntry& page, bool& ordinalGiven) {
    value = Trim(value);
    ordinalGiven = false;
    std::size_t cut = value.size();
    while (cut > 0 && !IsBlank(value[cut - 1])) --cut;
    long long ordinal = 0;
    if (cut > 0 && ParseInt(value.substr(cut), ordinal) && ordinal >= -2147483647LL &&
        ordinal <= 2147483647LL) {
        page.ordinal = static_cast<int>(ordinal);
        ordinalGiven = true;
        page.label = StripParens(Trim(value.substr(0, cut)));
    } else {
        page.label = StripParens(value);
    }
}

// The mark in the header that the value itself stands at the end of the document, or of the page.
bool IsAtEnd(std::string_view value) {
    return Trim(value) == "(atend)";
}

// Values from the defaults section, taken over by pages that give none of their own.
struct PageDefaults {
    BoundingBox box;
    Orientation orientation = Orientation::Unknown;
    std::string media;
};

// Turns a Scan into a DocumentIndex. It holds references to both, and top_ points into the scan's
// events, so the scan must outlive it and its events must not change. Build is meant to run once,
// as it appends to the lists of the index.
class Builder {
public:
    Builder(const Scan& scan, DocumentIndex& index) : scan_(scan), index_(index) {
        for (std::size_t i = 0; i < scan.events.size(); ++i) {
            if (!scan.inner[i]) top_.push_back(&scan.events[i]);
        }
    }

    // Sets the borders first, from the outside in: header end, trailer start, first page, prolog
    // end. The values depend on these borders, and Judge depends on the values.
    void Build() {
        const u64 end = scan_.sectionEnd;
        u64 terminator = scan_.firstNonComment;
        const Event* endComments = nullptr;
        for (const Event* e : top_) {
            if (e->begin >= terminator) break;
            switch (e->kw) {
                case Kw::BeginProlog:
                case Kw::BeginSetup:
                case Kw::Page:
                case Kw::Trailer:
                case Kw::BeginDefaults:
                case Kw::BeginDocument:
                    // Events come in file order, so the next one begins behind this place and the
                    // loop ends at its test above.
                    terminator = e->begin;
                    break;
                case Kw::EndComments:
                    if (!endComments) endComments = e;
                    break;
                default:
                    break;
            }
        }
        // %%EndComments ends the header only if nothing else did so before. With that line at
        // [300, 314) and %%BeginProlog at 320 the header ends at 314; with a line of code at 250
        // it ends at 250.
        const u64 headerEnd =
            endComments && endComments->begin < terminator ? endComments->end : terminator;

        std::vector<const Event*> pageLines;
        for (const Event* e : top_) {
            if (e->kw == Kw::Page) pageLines.push_back(e);
        }
        // Beyond the last page line, so a trailer or end comment between earlier pages does not
        // cut the pages off; Judge turns such a document down instead. Without pages the search
        // starts at the end of the header.
        const u64 after = pageLines.empty() ? headerEnd : pageLines.back()->begin + 1;
        u64 trailerStart = end;
        const Event* lastTrailer = nullptr;
        const Event* firstEof = nullptr;
        for (const Event* e : top_) {
            if (e->begin < after) continue;
            if (e->kw == Kw::Trailer) lastTrailer = e;
            if (e->kw == Kw::Eof && !firstEof) firstEof = e;
        }
        // The last %%Trailer wins over an %%EOF, and without a trailer comment the first %%EOF
        // starts the trailer. With neither, the trailer is empty at the section's end and the last
        // page runs up to there.
        if (lastTrailer) {
            trailerStart = lastTrailer->begin;
        } else if (firstEof) {
            trailerStart = firstEof->begin;
        }
        const u64 firstPage = pageLines.empty() ? trailerStart : pageLines.front()->begin;

        // Without %%EndProlog and %%BeginSetup everything up to the first page is prolog, and the
        // setup is empty.
        u64 prologEnd = firstPage;
        const Event* endProlog = nullptr;
        const Event* beginSetup = nullptr;
        for (const Event* e : top_) {
            if (e->begin < headerEnd) continue;
            if (e->begin >= firstPage) break;
            if (e->kw == Kw::EndProlog && !endProlog) endProlog = e;
            if (e->kw == Kw::BeginSetup && !beginSetup) beginSetup = e;
        }
        if (endProlog) {
            prologEnd = endProlog->end;
        } else if (beginSetup) {
            prologEnd = beginSetup->begin;
        }

        // Header, prolog, setup, pages and trailer follow each other without gaps.
        // WritePageSelection relies on this when it writes the first three as one range.
        index_.header = {scan_.sectionBegin, headerEnd};
        index_.prolog = {headerEnd, prologEnd};
        index_.setup = {prologEnd, firstPage};
        index_.trailer = {trailerStart, end};
        for (const Event* e : top_) {
            if (e->kw == Kw::Eof) index_.endComments.push_back({e->begin, e->end});
        }
        if (!index_.endComments.empty()) index_.endComment = index_.endComments.front();

        DocumentValues(headerEnd, trailerStart);
        const PageDefaults defaults = Defaults(headerEnd, firstPage);
        std::vector<bool> ordinalGiven;
        index_.pages.reserve(pageLines.size());
        std::size_t next = 0;  // index into top_ of the first event of the page
        for (std::size_t i = 0; i < pageLines.size(); ++i) {
            PageEntry page;
            // A page runs to the next page line, the last one to the trailer. With page lines at
            // 1000 and 1800 and the trailer at 2500 the pages are [1000, 1800) and [1800, 2500).
            const u64 pageEnd = i + 1 < pageLines.size() ? pageLines[i + 1]->begin : trailerStart;
            page.range = {pageLines[i]->begin, pageEnd};
            bool given = false;
            ParsePage(Value(*pageLines[i]), page, given);
            ordinalGiven.push_back(given);
            // PageValues reads page.range, so the range must be set before, and moves `next`
            // forward, so the pages must be taken in file order.
            PageValues(page, next, defaults);
            index_.pages.push_back(std::move(page));
        }
        Judge(headerEnd, firstPage, trailerStart, ordinalGiven);
    }

private:
    std::string_view Value(const Event& e) const {
        // Cannot go below zero: the line was classified by this very spelling, so its content is
        // at least that long. The view stays valid as long as the scan does.
        const std::size_t skip = Spelling(e.kw).size();
        return std::string_view(scan_.text).substr(e.text + skip, e.contentEnd - e.begin - skip);
    }

    // The line of a document value: its first in the header, else its last in the trailer.
    const Event* Find(Kw kw, u64 headerEnd, u64 trailerStart) const {
        const Event* header = nullptr;
        const Event* trailer = nullptr;
        for (const Event* e : top_) {
            if (e->kw != kw) continue;
            if (e->begin < headerEnd && !header) header = e;
            if (e->begin >= trailerStart) trailer = e;
        }
        // A header line with a real value wins over the trailer. If it says "(atend)", or there is
        // none in the header, the last such line of the trailer is taken, or null when there is
        // none.
        if (header && !IsAtEnd(Value(*header))) return header;
        return trailer;
    }

    void DocumentValues(u64 headerEnd, u64 trailerStart) {
        if (const Event* e = Find(Kw::Pages, headerEnd, trailerStart)) {
            std::string_view v = Value(*e);
            long long n = 0;
            // A count that is no number, is negative or does not fit an int leaves declaredPages
            // as it was.
            if (ParseInt(NextWord(v), n) && n >= 0 && n <= 2147483647LL) {
                index_.declaredPages = static_cast<int>(n);
            }
        }
        if (const Event* e = Find(Kw::PageOrder, headerEnd, trailerStart)) {
            index_.order = ParseOrder(Value(*e));
        }
        if (const Event* e = Find(Kw::BoundingBox, headerEnd, trailerStart)) {
            index_.boundingBox = ParseBox(Value(*e));
        }
        if (const Event* e = Find(Kw::HiResBoundingBox, headerEnd, trailerStart)) {
            index_.hiResBoundingBox = ParseBox(Value(*e));
        }
        if (const Event* e = Find(Kw::Orientation, headerEnd, trailerStart)) {
            index_.orientation = ParseOrientation(Value(*e));
        }
        if (const Event* e = Find(Kw::DocumentMedia, headerEnd, trailerStart)) {
            Media m;
            if (ParseMedia(Value(*e), m)) index_.media.push_back(std::move(m));
            // Its "%%+" lines follow it directly.
            auto it = std::find(top_.begin(), top_.end(), e);
            u64 at = e->end;
            // Each continuation must begin exactly where the line before it ended; the first gap
            // ends the list.
            for (++it; it != top_.end() && (*it)->kw == Kw::Continue && (*it)->begin == at; ++it) {
                at = (*it)->end;
                if (ParseMedia(Value(**it), m)) index_.media.push_back(std::move(m));
            }
        }
    }

    // Looks between the header and the first page. A section without %%EndDefaults goes on up to
    // the first page. The first line of each kind counts, and "(atend)" gives no default.
    PageDefaults Defaults(u64 headerEnd, u64 firstPage) const {
        PageDefaults d;
        bool inside = false, box = false, orientation = false, media = false;
        for (const Event* e : top_) {
            if (e->begin < headerEnd) continue;
            if (e->begin >= firstPage) break;
            if (e->kw == Kw::BeginDefaults) {
                inside = true;
            } else if (e->kw == Kw::EndDefaults) {
                if (inside) break;
            } else if (inside) {
                const std::string_view v = Value(*e);
                if (IsAtEnd(v)) continue;
                if (e->kw == Kw::PageBoundingBox && !box) {
                    d.box = ParseBox(v);
                    box = true;
                } else if (e->kw == Kw::PageOrientation && !orientation) {
                    d.orientation = ParseOrientation(v);
                    orientation = true;
                } else if (e->kw == Kw::PageMedia && !media) {
                    std::string_view rest = v;
                    d.media = std::string(NextText(rest));
                    media = true;
                }
            }
        }
        return d;
    }

    // Finds the page's own values and fills in the defaults for the kinds it does not mention.
    // `next` stays at the page's first event and is carried to the next page, so all pages
    // together go through top_ about once.
    void PageValues(PageEntry& page, std::size_t& next, const PageDefaults& defaults) const {
        bool box = false, orientation = false, media = false;
        while (next < top_.size() && top_[next]->begin < page.range.begin) ++next;
        for (std::size_t i = next; i < top_.size() && top_[i]->begin < page.range.end; ++i) {
            const Event& e = *top_[i];
            if (e.kw != Kw::PageBoundingBox && e.kw != Kw::PageOrientation &&
                e.kw != Kw::PageMedia) {
                continue;
            }
            const std::string_view v = Value(e);
            // Passed over without setting the flag, so a later line of the same kind, at the end
            // of the page, can still give the value.
            if (IsAtEnd(v)) continue;
            if (e.kw == Kw::PageBoundingBox && !box) {
                page.boundingBox = ParseBox(v);
                box = true;
            } else if (e.kw == Kw::PageOrientation && !orientation) {
                page.orientation = ParseOrientation(v);
                orientation = true;
            } else if (e.kw == Kw::PageMedia && !media) {
                std::string_view rest = v;
                page.media = std::string(NextText(rest));
                media = true;
            }
        }
        // The flags tell whether the page had such a line, not whether it could be read: a line
        // with an unknown word still keeps the default out.
        if (!box) page.boundingBox = defaults.box;
        if (!orientation) page.orientation = defaults.orientation;
        if (!media) page.media = defaults.media;
    }

    // Looks for the first reason why the pages cannot be taken one by one and leaves it in whyNot;
    // pageByPage becomes true only when every check has passed. Needs the pages, their ordinals,
    // the order and the declared count, and so runs last in Build.
    void Judge(u64 headerEnd, u64 firstPage, u64 trailerStart,
               const std::vector<bool>& ordinalGiven) {
        index_.pageByPage = false;
        const auto& pages = index_.pages;
        if (index_.dosEps && index_.postScript.empty()) {
            index_.whyNot = "The DOS EPS header points to no PostScript in the file.";
            return;
        }
        if (pages.empty()) {
            index_.whyNot = "The document has no page comments (%%Page:).";
            return;
        }
        if (index_.order == PageOrder::Special) {
            index_.whyNot =
                "The document says its pages must be kept in sequence (%%PageOrder: Special).";
            return;
        }
        // A negative count skips the check. With 10 declared and 9 page comments found the
        // document is refused, as one of the two must be wrong.
        if (index_.declaredPages >= 0 &&
            static_cast<std::size_t>(index_.declaredPages) != pages.size()) {
            index_.whyNot = "The document says it has " + std::to_string(index_.declaredPages) +
                            " pages (%%Pages:), but " + std::to_string(pages.size()) +
                            " page comments were found.";
            return;
        }
        bool havePrevious = false;
        int previous = 0;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            // Ordinals must rise strictly, but may have gaps, and pages without one are passed
            // over: 1, 2, 5 is accepted, while 1, 2, 2 is refused at the third page. havePrevious
            // is needed because 0 and negative ordinals are possible too.
            if (!ordinalGiven[i]) continue;
            if (havePrevious && pages[i].ordinal <= previous) {
                index_.whyNot = "The pages are out of order: page " + std::to_string(i + 1) +
                                " has the ordinal " + std::to_string(pages[i].ordinal) + " after " +
                                std::to_string(previous) + " (%%Page:).";
                return;
            }
            havePrevious = true;
            previous = pages[i].ordinal;
        }
        const Event* beginProlog = nullptr;
        const Event* beginSetup = nullptr;
        bool endProlog = false, endSetup = false;
        for (const Event* e : top_) {
            const bool inPages = e->begin >= firstPage;
            switch (e->kw) {
                case Kw::Trailer:
                    if (inPages && e->begin < trailerStart) {
                        index_.whyNot = "A trailer comment (%%Trailer) comes before the last page.";
                        return;
                    }
                    break;
                case Kw::Eof:
                    if (e->begin < trailerStart) {
                        index_.whyNot =
                            "An end comment (%%EOF) comes before the end of the last "
                            "page.";
                        return;
                    }
                    break;
                case Kw::BeginProlog:
                case Kw::EndProlog:
                case Kw::BeginSetup:
                case Kw::EndSetup:
                    // Pages taken singly get the prolog and setup from before the first page;
                    // definitions found among the pages would be missing whenever the page that
                    // holds them is left out.
                    if (inPages && e->begin < trailerStart) {
                        index_.whyNot = "The prolog or setup goes on among the pages (" +
                                        std::string(Spelling(e->kw)) + " after the first page).";
                        return;
                    }
                    if (e->begin < headerEnd || inPages) break;
                    if (e->kw == Kw::BeginProlog && !beginProlog) beginProlog = e;
                    if (e->kw == Kw::BeginSetup && !beginSetup) beginSetup = e;
                    if (e->kw == Kw::EndProlog) endProlog = true;
                    // An end line counts only after its begin line, so a stray %%EndSetup ahead of
                    // the setup does not pass for its end.
                    if (e->kw == Kw::EndSetup && beginSetup) endSetup = true;
                    break;
                default:
                    break;
            }
        }
        if (beginProlog && !endProlog) {
            index_.whyNot = "The prolog (%%BeginProlog) does not end before the first page.";
            return;
        }
        if (beginSetup && !endSetup) {
            index_.whyNot = "The setup (%%BeginSetup) does not end before the first page.";
            return;
        }
        for (const Event* e : top_) {
            if (e->kw == Kw::Eof && e->begin >= trailerStart) {
                // Only the first end comment in the trailer is looked at. With it at 9000 and a
                // line of code at 9050 the document is refused; comments or a lone ^D after it do
                // no harm, as neither counts as content.
                if (scan_.anyContent && scan_.lastContent > e->begin) {
                    index_.whyNot = "The document goes on after its end comment (%%EOF).";
                    return;
                }
                break;
            }
        }
        index_.pageByPage = true;
    }

    const Scan& scan_;
    DocumentIndex& index_;
    std::vector<const Event*> top_;  // the events outside embedded documents
};

}  // namespace

// 2 for CR LF, 1 for a lone LF or CR, and 0 for a last line that simply stops.
std::size_t LineEndLength(std::string_view line) {
    if (line.empty()) return 0;
    if (line.back() == '\n') return line.size() >= 2 && line[line.size() - 2] == '\r' ? 2 : 1;
    return line.back() == '\r' ? 1 : 0;
}

// Gives the range from `at` to the end of its line, line end included. At or beyond the limit the
// range is empty, which a caller's loop can take as its end. The limit is cut to the data's length
// first.
ByteRange LineAt(std::string_view bytes, std::uint64_t at, std::uint64_t limit) {
    limit = std::min<u64>(limit, bytes.size());
    if (at >= limit) return {limit, limit};
    // The CR is looked for only up to the LF, so walking a file line by line stays linear.
    const char* data = bytes.data();
    const void* lf = std::memchr(data + at, '\n', limit - at);
    const u64 lfPos = lf ? static_cast<u64>(static_cast<const char*>(lf) - data) : limit;
    const void* cr = std::memchr(data + at, '\r', lfPos - at);
    if (cr) {
        u64 end = static_cast<u64>(static_cast<const char*>(cr) - data) + 1;
        // An LF at the limit is left out, so a range never reaches beyond it.
        if (end < limit && data[end] == '\n') ++end;
        return {at, end};
    }
    return {at, lfPos < limit ? lfPos + 1 : limit};
}

// Returns `at` itself when it is already a line start. In "ab\r\ncd" 1 and 3 both give 4, since 3
// lies between the CR and its LF; 4 stays 4.
std::uint64_t NextLineStart(std::string_view bytes, std::uint64_t at, std::uint64_t limit) {
    limit = std::min<u64>(limit, bytes.size());
    if (at == 0) return 0;
    if (at >= limit) return limit;
    const char before = bytes[at - 1];
    if (before == '\n' || (before == '\r' && bytes[at] != '\n')) return at;
    // Inside a line (or between the CR and LF of its end): where that line ends.
    return LineAt(bytes, at, limit).end;
}

DocumentIndex IndexDocument(std::string_view bytes) {
    return IndexDocument(bytes, IndexOptions{});
}

namespace {

template <class Lines>
DocumentIndex IndexSection(Lines& lines, ByteRange section, bool dosEps, bool ignoreCase) {
    DocumentIndex index;
    index.dosEps = dosEps;
    const Scan scan = ScanSection(lines, section.begin, ignoreCase);
    // Uses the end the scan came to and not section.end, as a file may have ended sooner.
    index.postScript = {section.begin, scan.sectionEnd};
    index.binarySections = scan.skipped;
    index.eps = scan.epsFirstLine;
    // dosEps and postScript must be set by now: Judge reads both to explain a header that points
    // nowhere.
    Builder(scan, index).Build();
    return index;
}

}  // namespace

DocumentIndex IndexDocument(std::string_view bytes, const IndexOptions& options) {
    bool dosEps = false;
    const ByteRange section = PostScriptSection(bytes.substr(0, 30), bytes.size(), dosEps);
    LineSplitter lines(bytes, section.begin, section.end);
    return IndexSection(lines, section, dosEps, options.ignoreCase);
}

DocumentIndex IndexFile(const std::string& path) {
    return IndexFile(path, IndexOptions{});
}

DocumentIndex IndexFile(const std::string& path, const IndexOptions& options) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe; the check
    // for a regular file below then turns it away. O_NOCTTY keeps a terminal from becoming the
    // controlling one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "open " + path);
    // Declared as soon as the descriptor is known to be good, so it is closed on every way out,
    // including the exceptions below and those thrown while reading.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw std::system_error(errno, std::generic_category(), path);
    if (!S_ISREG(st.st_mode)) {
        throw std::system_error(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, std::generic_category(),
                                "not a regular file: " + path);
    }
    // As long as it was when opened: a file that keeps growing still ends.
    const u64 size = static_cast<u64>(st.st_size);
    char start[30];
    ssize_t got;
    do {
        // Only as much as PostScriptSection needs to recognise a DOS EPS header; a shorter file
        // gives fewer bytes, which it allows for.
        got = ::pread(fd, start, sizeof start, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0) throw std::system_error(errno, std::generic_category(), "read " + path);
    bool dosEps = false;
    const ByteRange section =
        PostScriptSection(std::string_view(start, static_cast<std::size_t>(got)), size, dosEps);
    FileLines lines(fd, section.begin, section.end, options.readChunk, path);
    return IndexSection(lines, section, dosEps, options.ignoreCase);
}

// Writes all before the first page, then the chosen pages, then the trailer. Pages are counted
// from 0 and written in the order given, repeats included: {2, 0} gives the third page and then
// the first. Numbers outside the list are ignored. The index must have been made from these same
// bytes, and the comments are copied as they stand, a page count among them.
void WritePageSelection(std::string_view bytes, const DocumentIndex& index,
                        const std::vector<int>& pages,
                        const std::function<void(std::string_view)>& sink) {
    bool openLine = false;  // what was written last ends without a line end
    auto put = [&](ByteRange r) {
        // Also keeps part.back() below from being called on an empty text.
        if (r.empty() || r.end > bytes.size()) return;
        const std::string_view part = bytes.substr(r.begin, r.size());
        // A range at the end of the data may lack its line end; the next range begins on a
        // line of its own.
        if (openLine) sink("\n");
        sink(part);
        openLine = part.back() != '\n' && part.back() != '\r';
    };
    put({index.header.begin, index.setup.end});
    for (int p : pages) {
        if (p >= 0 && static_cast<std::size_t>(p) < index.pages.size()) {
            put(index.pages[static_cast<std::size_t>(p)].range);
        }
    }
    put(index.trailer);
}

void ForEachLine(std::string_view bytes,
                 const std::function<void(ByteRange line, bool inBinary)>& visit) {
    ForEachLine(bytes, IndexOptions{}, visit);
}

// Goes over the bytes twice: first to learn the ranges to skip, then to give each line to visit.
// The insides of embedded documents are reported as inBinary too, since they are among the skipped
// ranges; their begin and end lines are not.
void ForEachLine(std::string_view bytes, const IndexOptions& options,
                 const std::function<void(ByteRange line, bool inBinary)>& visit) {
    bool dosEps = false;
    const ByteRange ps = PostScriptSection(bytes.substr(0, 30), bytes.size(), dosEps);
    LineSplitter scanned(bytes, ps.begin, ps.end);
    const Scan scan = ScanSection(scanned, ps.begin, options.ignoreCase);
    LineSplitter lines(bytes, ps.begin, ps.end);
    std::size_t k = 0;
    u64 b, e;
    while (lines.Next(b, e)) {
        while (k < scan.skipped.size() && scan.skipped[k].end <= b) ++k;
        // Skipped ranges begin and end at line starts, so testing the start of a line is enough to
        // place all of it.
        visit({b, e}, k < scan.skipped.size() && scan.skipped[k].begin <= b);
    }
}

}  // namespace common::postscript
