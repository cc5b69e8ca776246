// The job writer on any document: the first input byte chooses the layout and the duplex
// request, the rest is the document. The job must be what its rules make of the document,
// worked out here the plain way (the document cut into lines after each LF, CR LF or lone
// CR, the comment lines classified at their start): the document's bytes pass unchanged,
// the job's own lines end in CR LF, a document line without an end is ended before a job
// line follows. The two-up copy takes its pages from the page index. The progress never
// falls and never passes 100.
#include "common/postscript/page_index.h"
#include "dorrith/print_job.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// Receives the writer's progress and messages. A repeated percent is allowed, a smaller one is
// not, and `last` starts at 0, so a negative first value fails too.
struct Events : dorrith::JobEvents {
    void SetProgress(int percent) override {
        if (percent < last || percent > 100) Fail("progress falls or passes 100");
        last = percent;
    }
    void ShowError(const std::string&, int, int) override {
        Fail("a message for a readable input");
    }
    int last = 0;
};

// Each line keeps its own end, so the lines joined give `d` again and their sizes add up to
// offsets. "a\r\nb\rc" becomes "a\r\n", "b\r" and "c". No line returned is empty, which Copy
// needs.
std::vector<std::string> RawLines(const std::string& d) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < d.size(); ++i) {
        line += d[i];
        // The LF after a CR is taken into the same line; otherwise CR LF would count as two line
        // ends.
        if (d[i] == '\r' && i + 1 < d.size() && d[i + 1] == '\n') line += d[++i];
        if (d[i] == '\n' || d[i] == '\r') lines.push_back(std::move(line)), line.clear();
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Only the line is folded, so `upper` has to be in upper case already. A line shorter than the
// prefix does not match.
bool Starts(const std::string& line, const char* upper) {
    for (std::size_t i = 0; upper[i]; ++i)
        if (i >= line.size() || std::toupper(static_cast<unsigned char>(line[i])) != upper[i])
            return false;
    return true;
}

enum Mark { None, Page, Trailer, Eof };

// The model of the job: what it writes, in order.
class Model {
public:
    explicit Model(const std::string& doc) : lines_(RawLines(doc)), doc_(doc) {}

    // The output, the reading position and the depth are not reset, so one Model makes one job.
    std::string Job(bool twoUp, bool duplex) {
        Put("%!PS-Adobe");
        Put("%%Creator: Dorrith-Print-Utility");
        Put("%%BoundingBox: 0 0 811 567");
        Put("/psdict 120 dict def psdict begin");
        Put("/cm {28.35 mul} def");
        Put(duplex ? "[{<</Duplex true /Tumble false>> setpagedevice} stopped cleartomark"
                   : "[{<</Duplex false>> setpagedevice} stopped cleartomark");
        twoUp ? TwoUp() : Straight();
        Put("end");
        Put("%%EOF");
        return out_;
    }

private:
    // A copied line without an end is closed first: after the document "a", Put("end") gives
    // "a\r\nend\r\n".
    void Put(const std::string& s) {
        if (open_) out_ += "\r\n";
        open_ = false;
        out_ += s + "\r\n";
    }
    // `line_` must not be empty, since its last byte is looked at.
    void Copy() {
        out_ += line_;
        open_ = line_.back() != '\n' && line_.back() != '\r';
    }
    bool Next() {
        if (at_ == lines_.size()) return false;
        line_ = lines_[at_++];
        return true;
    }
    // Has to see every line in order, as it counts the embedded documents. Between %%BeginDocument
    // and its %%EndDocument a %%EOF or %%Page: belongs to the inner document and gives None. A
    // surplus %%EndDocument leaves the depth at 0.
    Mark Scan() {
        if (Starts(line_, "%%BEGINDOCUMENT")) return ++depth_, None;
        if (Starts(line_, "%%ENDDOCUMENT")) return depth_ -= depth_ > 0, None;
        if (depth_ > 0) return None;
        if (Starts(line_, "%%TRAILER")) return Trailer;
        if (Starts(line_, "%%EOF")) return Eof;
        if (Starts(line_, "%%PAGE:")) return Page;
        return None;
    }
    // Stops at the first %%EOF outside an embedded document and drops it with all that follows;
    // Job puts its own at the end.
    void Straight() {
        while (Next() && Scan() != Eof) Copy();
    }
    // Two-up: the pages as the page index finds them (fuzz_page_index checks the index),
    // laid out here line by line.
    void TwoUp() {
        // Has to come before the next line: `bind` fixes the real showpage inside newpage, and
        // after that showpage does nothing, so a page of the document cannot eject a sheet that is
        // half full.
        Put("/newpage {showpage} bind def");
        Put("/copypage {} bind def /showpage {} bind def /erasepage {} bind def");
        // From here the document's own device requests only drop their operand. The job's duplex
        // request was put before this and still works.
        Put("/setpagedevice {pop} bind def");
        Put("countdictstack save");
        namespace ps = common::postscript;
        const ps::DocumentIndex index = ps::IndexDocument(doc_, {.ignoreCase = true});
        const std::uint64_t b = index.postScript.begin, e = index.postScript.end;
        // The section's lines with their offsets.
        std::vector<std::pair<std::uint64_t, std::string>> lines;
        // Offsets count from the start of the whole document, not of the section, so they compare
        // directly with the ranges of the index.
        std::uint64_t at = b;
        for (std::string& l : RawLines(doc_.substr(b, e - b))) {
            // Taken before the move, which leaves `l` without a reliable size.
            const std::uint64_t size = l.size();
            lines.emplace_back(at, std::move(l));
            at += size;
        }
        // Takes whole lines by where they start: a line that starts before `to` is copied to its
        // end.
        auto copy = [&](std::uint64_t from, std::uint64_t to) {
            for (const auto& [offset, text] : lines) {
                if (offset >= from && offset < to) line_ = text, Copy();
            }
        };
        if (index.pages.empty()) {
            copy(b, e);
            Put("newpage");
        } else {
            // The first end comment at or after the first page ends the copy. One that stands
            // before the pages does not count.
            std::uint64_t end = e;
            for (const ps::ByteRange& eof : index.endComments) {
                if (eof.begin >= index.pages[0].range.begin) {
                    end = eof.begin;
                    break;
                }
            }
            copy(b, index.pages[0].range.begin);
            std::size_t printed = 0;
            while (printed < index.pages.size() && index.pages[printed].range.begin < end) {
                ++printed;
            }
            // Three pages give two sheets: page 1 opens sheet 1, page 2 fills its other half and
            // ejects it, page 3 opens sheet 2 and ejects it as the last.
            int sheet = 1, half = 0;
            for (std::size_t i = 0; i < printed; ++i) {
                const bool last = i + 1 == printed;
                // The last page also leaves the depth of the dictionary stack below its save
                // object, for the clean-up after the page.
                const std::string save = last ? "countdictstack save" : "save";
                if (half == 0) {
                    Put("%%Page: " + std::to_string(sheet) + " " + std::to_string(sheet));
                    ++sheet;
                    Put("20.5 28.35 mul 0 translate 90 rotate");
                    Put(save);
                    Put("0 0 translate");
                } else {
                    Put(save);
                    Put("14.3 28.35 mul 0 translate");
                }
                Put("0.6993 0.6993 scale");
                const ps::ByteRange r = index.pages[i].range;
                // The page comment starts at `r.begin` itself, so one byte more leaves out just
                // that line.
                copy(r.begin + 1, std::min(r.end, end));  // not the page's own comment
                if (last) {
                    // Drops what the page left on the operand stack down to the save object, then
                    // closes dictionaries until the noted depth is reached. The save object is
                    // left for the `restore` that follows.
                    Put("{count 0 eq {exit} if dup type /savetype eq {exit} if pop} loop");
                    Put("exch {countdictstack 1 index le {exit} if end} loop pop");
                }
                Put("restore");
                if (half == 1 || last) Put("newpage");
                half = 1 - half;
            }
            // The trailer is copied only when the line at its offset really is a %%Trailer
            // comment. Scan is not used before this in the two-up job, so the depth is still 0.
            bool trailerLine = false;
            for (const auto& [offset, text] : lines) {
                if (offset == index.trailer.begin) {
                    line_ = text;
                    trailerLine = Scan() == Trailer;
                }
            }
            if (index.trailer.begin < end && trailerLine) copy(index.trailer.begin, end);
        }
        // The same clean-up for the outer "countdictstack save" put before the document.
        Put("{count 0 eq {exit} if dup type /savetype eq {exit} if pop} loop");
        Put("exch {countdictstack 1 index le {exit} if end} loop pop");
        Put("restore");
    }

    std::vector<std::string> lines_;
    std::string doc_;
    std::size_t at_ = 0;
    std::string line_;
    std::string out_;
    // True while the last copied line has no line end.
    bool open_ = false;
    int depth_ = 0;
};

std::string ReadAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Made once per process; each run overwrites the same two files in it.
    static const std::string dir = [] {
        std::string templ = (std::filesystem::temp_directory_path() / "fuzz-job-XXXXXX").string();
        if (!mkdtemp(templ.data())) Fail("mkdtemp");
        return templ;
    }();
    if (size == 0) return 0;
    // Bit 0 is two-up and bit 1 is duplex, so a first byte of 3 asks for both.
    const bool twoUp = data[0] & 1, duplex = data[0] & 2;
    const std::string doc(reinterpret_cast<const char*>(data + 1), size - 1);
    std::ofstream(dir + "/in.ps", std::ios::binary | std::ios::trunc) << doc;

    common::TBufFile out;
    common::BufCreate(out, dir + "/job.ps");
    // The model holds the bounding box, the shifts and the scale as fixed texts, so it is compared
    // for this one paper size only.
    dorrith::JobParams params = dorrith::PaperJobParams(21.0, 29.6);
    params.layout = twoUp ? 1 : 0;
    params.duplex = duplex ? 1 : 0;
    Events events;
    if (dorrith::WriteJob(dir + "/in.ps", out, params, events) != dorrith::JobResult::Written)
        Fail("job not written");
    // The job is read back from the disk, so the output has to be closed first.
    common::BufCloseWrite(out);
    if (ReadAll(dir + "/job.ps") != Model(doc).Job(twoUp, duplex))
        Fail("job differs from its rules");
    return 0;
}
