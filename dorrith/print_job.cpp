#include "dorrith/print_job.h"

#include "common/core/win_sub.h"
#include "common/postscript/page_index.h"
#include "platform/io_error.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <string_view>

namespace dorrith {

namespace {

// Raised by the writing helpers and caught at the top of the job, so that a read error
// (platform::InOutError from the input) is never mistaken for a write error.
struct WriteFailure {};

// The comment lines a job reacts to. Comparing the first bytes in ASCII capitals is the same
// as comparing the DOS capitals of the line: none of these keywords holds an S, so the one
// byte that UpperCaseDos widens (ß to SS) can never make a line match.
bool StartsWithUpper(const std::string& line, std::string_view upper) {
    if (line.size() < upper.size()) return false;
    for (std::size_t i = 0; i < upper.size(); ++i) {
        char c = line[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != upper[i]) return false;
    }
    return true;
}

enum class Mark { None, Page, Trailer, Eof };

namespace ps = common::postscript;

// The two-up copy's saves keep the depth of the dictionary stack beneath the save object.
constexpr const char* kSave = "countdictstack save";
// Pops operands down to the topmost save object (or until the stack is empty).
constexpr const char* kDropToSave =
    "{count 0 eq {exit} if dup type /savetype eq {exit} if pop} loop";
// Then ends the dictionaries begun since that save and takes the depth away.
constexpr const char* kEndDictionaries = "exch {countdictstack 1 index le {exit} if end} loop pop";

class Job {
public:
    Job(common::TBufFile& out, const JobParams& params, JobEvents& events)
        : out_(out), params_(params), events_(events) {}

    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // False when the input could not be opened.
    bool Run(const std::string& path) {
        Put("%!PS-Adobe");
        Flush();
        Put("%%Creator: Dorrith-Print-Utility");
        Put("%%BoundingBox: 0 0 " + Points(params_.usableHeight) + " " +
            Points(params_.usableWidth));
        Put("/psdict 120 dict def psdict begin");
        Put("/cm {28.35 mul} def");
        if (params_.duplex == 0) {
            Put("[{<</Duplex false>> setpagedevice} stopped cleartomark");
        } else {
            Put("[{<</Duplex true /Tumble false>> setpagedevice} stopped cleartomark");
        }
        const bool found = params_.layout == 0 ? StraightCopy(path) : TwoUpCopy(path);
        Put("end");
        Put("%%EOF");
        Flush();  // a write error in the last lines fails this job, not a later one
        return found;
    }

private:
    // A line of the job's own, ended by CR LF. A document line without an end (the last of
    // its file) is ended first, so that the two never run together.
    void Put(const std::string& s) {
        try {
            if (openLine_) common::BufWrite(out_, "\r\n");
            openLine_ = false;
            common::BufWriteLn(out_, s);
        } catch (const platform::InOutError&) {
            throw WriteFailure{};
        }
    }

    // The line just read, as it was read: its bytes and its own end.
    void PutInputLine() {
        if (line_.empty()) return;
        try {
            common::BufWrite(out_, line_);
        } catch (const platform::InOutError&) {
            throw WriteFailure{};
        }
        openLine_ = lineEnd_ == 0;
    }

    void Flush() {
        try {
            common::BufFlush(out_);
        } catch (const platform::InOutError&) {
            throw WriteFailure{};
        }
    }

    static std::string Points(double cm) {
        const double pt = cm * kPointsPerCm;
        if (!std::isfinite(pt)) return "0";
        return std::to_string(common::RoundHalfEven(pt));
    }

    bool OpenInput(const std::string& path) {
        if (!common::BufOpenRead(in_, path)) {
            events_.ShowError(NotFoundMessage(path), params_.messageX, params_.messageY);
            return false;
        }
        size_ = common::BufSize(in_);
        lastPos_ = -1;
        lastPercent_ = -1;
        depth_ = 0;
        return true;
    }

    void CloseInput() { common::BufClose(in_); }

    // Reads the next line into line_, byte for byte with its end.
    void ReadRawLine() { lineEnd_ = common::BufReadRawLine(in_, line_); }

    // Reads the next line and makes the progress step.
    void ReadLine() {
        ReadRawLine();
        const long long pos = common::BufPos(in_);
        if (pos == lastPos_) return;  // the position moves once per block, not per line
        lastPos_ = pos;
        int percent = 100;
        if (size_ > 0) {
            const long long p = common::RoundHalfEven(static_cast<double>(pos) * 100.0 /
                                                      static_cast<double>(size_));
            percent = p > 100 ? 100 : static_cast<int>(p);
        }
        if (percent != lastPercent_) {
            lastPercent_ = percent;
            events_.SetProgress(percent);
        }
    }

    // Classifies line_. Page, trailer and end comments count only outside documents embedded
    // between %%BeginDocument and %%EndDocument: an included EPS file brings its own %%EOF
    // (and may bring pages), which must not end or split the enclosing document.
    Mark Scan() {
        const std::string& l = line_;
        if (l.size() < 5 || l[0] != '%' || l[1] != '%') return Mark::None;
        if (StartsWithUpper(l, "%%BEGINDOCUMENT")) {
            ++depth_;
            return Mark::None;
        }
        if (StartsWithUpper(l, "%%ENDDOCUMENT")) {
            if (depth_ > 0) --depth_;
            return Mark::None;
        }
        if (depth_ > 0) return Mark::None;
        if (StartsWithUpper(l, "%%TRAILER")) return Mark::Trailer;
        if (StartsWithUpper(l, "%%EOF")) return Mark::Eof;
        if (StartsWithUpper(l, "%%PAGE:")) return Mark::Page;
        return Mark::None;
    }

    bool StraightCopy(const std::string& path) {
        if (!OpenInput(path)) return false;
        while (!common::BufEof(in_)) {
            ReadLine();
            if (Scan() == Mark::Eof) break;
            PutInputLine();
        }
        CloseInput();
        return true;
    }

    // Two pages per sheet. The pages are those of the document's page index (ignoring the
    // letter case of the comments, as the straight copy does), so that a page comment inside
    // binary data or an embedded document splits nothing, and an embedded document that lost
    // its end line still ends with its own %%EOF instead of taking every later page along.
    bool TwoUpCopy(const std::string& path) {
        Put("/newpage {showpage} bind def");
        Put("/copypage {} bind def /showpage {} bind def /erasepage {} bind def");
        // A page device request of the document (documents converted from PDF ask for their
        // paper size on every page) would erase the sheet and undo the turn and the scaling;
        // the job's own duplex request above has been made already.
        Put("/setpagedevice {pop} bind def");
        Put(kSave);
        const bool found = LoadInput(path);
        if (found) {
            const ps::DocumentIndex index =
                ps::IndexDocument(doc_, ps::IndexOptions{.ignoreCase = true});
            CopyIndexed(index);
            doc_.clear();
            doc_.shrink_to_fit();
        }
        Restore();
        return found;
    }

    // The whole input into doc_, as long as it was when opened.
    bool LoadInput(const std::string& path) {
        if (!OpenInput(path)) return false;
        doc_.clear();
        doc_.reserve(static_cast<std::size_t>(size_ > 0 ? size_ : 0));
        common::BufReadRest(in_, doc_);
        CloseInput();
        return true;
    }

    // Before a restore: what the document left on the operand stack above the save object
    // goes, and so do the dictionaries it began and did not end (a document cut off by an
    // early %%EOF leaves its own dictionary open, on which restore would fail, and with it
    // every later job in the stream).
    void Restore() {
        Put(kDropToSave);
        Put(kEndDictionaries);
        Put("restore");
    }

    void CopyIndexed(const ps::DocumentIndex& index) {
        const ps::ByteRange section = index.postScript;
        if (index.pages.empty()) {
            CopyRange(section.begin, section.end, true);
            if (doc_.empty()) Progress(0);  // an empty file is read at once
            Put("newpage");
            return;
        }
        // The pages end at the first %%EOF after the first page comment, as the straight
        // copy ends at it; one in the prolog is copied with it.
        std::uint64_t end = section.end;
        for (const ps::ByteRange& eof : index.endComments) {
            if (eof.begin >= index.pages.front().range.begin) {
                end = eof.begin;
                break;
            }
        }
        CopyRange(section.begin, index.pages.front().range.begin, true);

        const std::string scale = PsReal(params_.scale, 6, 4);
        const std::string scaleLine = scale + " " + scale + " scale";
        // The centimetres are turned into points right here rather than through the head's
        // "cm": documents converted from PDF define a "cm" of their own (the PDF operator),
        // and theirs is the one in force when a page begins.
        const std::string turnLine =
            PsReal(params_.usableWidth + 0.5, 4, 1) + " 28.35 mul 0 translate 90 rotate";
        const std::string shiftLine =
            PsReal(params_.usableHeight / 2, 4, 1) + " 28.35 mul 0 translate";
        int sheet = 1;
        int half = 0;
        for (std::size_t i = 0; i < index.pages.size() && index.pages[i].range.begin < end; ++i) {
            const ps::ByteRange page = index.pages[i].range;
            const bool last = i + 1 == index.pages.size() || index.pages[i + 1].range.begin >= end;
            // The last page may be cut off (by an early %%EOF, or a file that ends too soon)
            // and leave the stacks as the job's own end does; the others are whole pages,
            // whose dictionaries may well be ended by the next page.
            const char* save = last ? kSave : "save";
            if (half == 0) {
                const std::string s = std::to_string(sheet);
                Put(std::string("%%Page: ").append(s).append(" ").append(s));
                Put(turnLine);
                ++sheet;
                Put(save);
                Put("0 0 translate");
                Put(scaleLine);
            } else {
                Put(save);
                Put(shiftLine);
                Put(scaleLine);
            }
            // The page's own comment line is not copied.
            const ps::ByteRange comment = ps::LineAt(doc_, page.begin, page.end);
            Progress(comment.end);
            CopyRange(comment.end, std::min(page.end, end), true);
            if (last) {
                Restore();
            } else {
                Put("restore");
            }
            if (half == 1 || last) Put("newpage");
            half = 1 - half;
        }
        // The trailer, when the pages end at its %%Trailer line, up to the %%EOF.
        const ps::ByteRange trailer = index.trailer;
        if (trailer.begin < end && trailer.begin >= index.pages.back().range.end &&
            !trailer.empty() && !IsEndComment(trailer.begin, index)) {
            CopyRange(trailer.begin, end, false);
        }
    }

    bool IsEndComment(std::uint64_t at, const ps::DocumentIndex& index) const {
        for (const ps::ByteRange& eof : index.endComments) {
            if (eof.begin == at) return true;
        }
        return false;
    }

    // Copies the lines of doc_ in [begin, end), each with its own end, making the progress
    // step of each when asked. The lines go out in runs: up to the first line that ends in
    // the next 1024-byte block, where the progress moves.
    void CopyRange(std::uint64_t begin, std::uint64_t end, bool progress) {
        while (begin < end) {
            std::uint64_t to = end;
            if (progress) {
                const std::uint64_t block = static_cast<std::uint64_t>(lastPos_ < 0 ? 0 : lastPos_);
                to = std::min(end, ps::NextLineStart(doc_, std::max(begin + 1, block + 1), end));
            }
            PutDocument({begin, to});
            if (progress) Progress(to);
            begin = to;
        }
    }

    void PutDocument(ps::ByteRange line) {
        if (line.empty()) return;
        try {
            common::BufWrite(out_, doc_.data() + line.begin, line.size());
        } catch (const platform::InOutError&) {
            throw WriteFailure{};
        }
        const char last = doc_[line.end - 1];
        openLine_ = last != '\n' && last != '\r';
    }

    // The progress step for a line of doc_ ending at `at`, as reading it through the
    // 1024-byte buffer would have made it.
    void Progress(std::uint64_t at) {
        const long long size = static_cast<long long>(doc_.size());
        const std::uint64_t block = common::BufSizeBytes;
        const std::uint64_t rounded = (at + block - 1) / block * block;
        long long pos = static_cast<long long>(rounded);
        if (pos > size) pos = size;
        if (pos == lastPos_) return;
        lastPos_ = pos;
        int percent = 100;
        if (size > 0) {
            const long long p =
                common::RoundHalfEven(static_cast<double>(pos) * 100.0 / static_cast<double>(size));
            percent = p > 100 ? 100 : static_cast<int>(p);
        }
        if (percent != lastPercent_) {
            lastPercent_ = percent;
            events_.SetProgress(percent);
        }
    }

    common::TBufFile& out_;
    const JobParams& params_;
    JobEvents& events_;
    common::TBufFile in_;
    std::string line_;         // with its own end
    std::size_t lineEnd_ = 0;  // the length of that end: 0, 1 or 2
    bool openLine_ = false;    // the output ends in a document line without an end
    std::string doc_;          // the two-up copy's input, whole
    long long size_ = 0;
    long long lastPos_ = -1;
    int lastPercent_ = -1;
    int depth_ = 0;
};

}  // namespace

JobParams PaperJobParams(double paperWidth, double paperHeight) {
    JobParams p;
    p.usableWidth = paperWidth - 2 * kPaperMargin;
    p.usableHeight = paperHeight - 2 * kPaperMargin;
    p.scale = p.usableWidth / p.usableHeight;
    return p;
}

JobResult WriteJob(const std::string& inputPath, common::TBufFile& out, const JobParams& params,
                   JobEvents& events) {
    try {
        Job job(out, params, events);
        return job.Run(inputPath) ? JobResult::Written : JobResult::InputMissing;
    } catch (const WriteFailure&) {
        // A run the user ended is no write error.
        if (!out.ended) events.ShowError(WriteErrorMessage(params.outputName), -1, -1);
        return JobResult::WriteFailed;
    }
}

std::string PsReal(double x, int width, int decimals) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed,
                                         decimals < 0 ? 0 : decimals);
    std::string text = ec == std::errc() ? std::string(buf, end) : std::string("0");
    if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
    return text;
}

std::string WriteErrorMessage(const std::string& outputName) {
    return "Fehler beim Schreiben nach " + outputName;
}

}  // namespace dorrith
