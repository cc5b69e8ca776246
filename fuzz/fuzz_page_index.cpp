// The page index against a plain model of its rules: the model cuts the document into lines
// byte by byte, marks binary data and embedded documents line by line (documents paired by
// scanning forward with a depth counter), and reads the structure off the remaining lines.
// The first input byte chooses the letter case option. Besides agreeing with the model, the
// index covers the PostScript section without gaps, a selection of all pages in order is the
// section itself, ForEachLine agrees with binarySections, and the file read in chunks of a
// size the first byte chooses gives the same index.
#include "common/postscript/page_index.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

namespace ps = common::postscript;
using u64 = std::uint64_t;

// Aborting is what makes the fuzzer count the run as a crash and keep the input, so a broken rule
// must end here and never in a plain return.
[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

void Check(bool ok, const char* what) {
    if (!ok) Fail(what);
}

// Offsets count from the start of the whole input, not of the PostScript section, so they compare
// directly with the ranges in the index. The keyword stays set on skipped lines too. Code that
// looks for structure therefore has to test the marks as well, as Top does.
struct Line {
    u64 begin, end;        // with its end
    std::string content;   // without it
    std::string kw;        // the keyword it begins with, as spelled in the table, or ""
    bool skipped = false;  // binary data or inside an embedded document
    bool binary = false;
};

// Matching is by prefix. The colon is what keeps "%%Page:" apart from "%%Pages:", while an entry
// without one, such as "%%BeginDocument", matches with or without a colon and text after it. An
// added entry must not be a prefix of another, since KeywordOf returns the first hit.
const char* const kKeywords[] = {"%%Page:",
                                 "%%Pages:",
                                 "%%PageOrder:",
                                 "%%BoundingBox:",
                                 "%%HiResBoundingBox:",
                                 "%%PageBoundingBox:",
                                 "%%Orientation:",
                                 "%%PageOrientation:",
                                 "%%DocumentMedia:",
                                 "%%PageMedia:",
                                 "%%+",
                                 "%%EndComments",
                                 "%%BeginProlog",
                                 "%%EndProlog",
                                 "%%BeginSetup",
                                 "%%EndSetup",
                                 "%%BeginDefaults",
                                 "%%EndDefaults",
                                 "%%Trailer",
                                 "%%EOF",
                                 "%%BeginDocument",
                                 "%%EndDocument",
                                 "%%BeginData:",
                                 "%%BeginBinary:"};

// Folds ASCII letters only and does not depend on the locale, so bytes above 127 stay as they are.
char Up(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// Returns the table's spelling even when the line is written in another case, so the rest of the
// model can compare keywords exactly.
std::string KeywordOf(const std::string& content, bool ignoreCase) {
    for (const char* k : kKeywords) {
        const std::string kw = k;
        if (content.size() < kw.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < kw.size(); ++i) {
            char a = content[i], b = kw[i];
            if (ignoreCase) a = Up(a), b = Up(b);
            if (a != b) same = false;
        }
        // The table has no keyword that begins another one, so the first match is the one.
        if (same) return kw;
    }
    return "";
}

// Only blanks and tabs separate, and a run of them counts once, so no word is ever empty. A value
// of blanks alone gives an empty list, which callers must test before taking the first word.
std::vector<std::string> Words(const std::string& s) {
    std::vector<std::string> words;
    std::string w;
    for (char c : s) {
        if (c == ' ' || c == '\t') {
            if (!w.empty()) words.push_back(w);
            w.clear();
        } else {
            w += c;
        }
    }
    if (!w.empty()) words.push_back(w);
    return words;
}

// A whole decimal number, "+" allowed, no overflow.
bool Number(std::string w, long long& v) {
    // The plus is removed before the minus is looked for, so "+-5" reads as -5, while "-+5" is
    // refused because the plus is then no digit.
    if (!w.empty() && w[0] == '+') w.erase(0, 1);
    bool negative = false;
    if (!w.empty() && w[0] == '-') negative = true, w.erase(0, 1);
    if (w.empty()) return false;
    __int128 x = 0;
    for (char c : w) {
        if (c < '0' || c > '9') return false;
        x = x * 10 + (c - '0');
        // The bound is one above INT64_MAX because the sign is applied later: 9223372036854775808
        // has to pass here to be valid with a minus, and without one it is refused below. Stopping
        // at once also keeps the 128-bit value from overflowing on long digit strings.
        if (x > static_cast<__int128>(INT64_MAX) + 1) return false;
    }
    if (negative) x = -x;
    if (x > INT64_MAX || x < INT64_MIN) return false;
    v = static_cast<long long>(x);
    return true;
}

// Cuts by the length of the table's spelling, which equals the length in the line in either letter
// case. Blanks after the keyword remain, so callers split the result with Words.
std::string Value(const Line& l) {
    return l.content.substr(l.kw.size());
}

struct Model {
    u64 sectionBegin = 0, sectionEnd = 0;
    std::vector<Line> lines;
    std::vector<std::pair<u64, u64>> skipped;            // merged
    u64 header = 0, prolog = 0, setup = 0, trailer = 0;  // the ends of the first three; the
                                                         // trailer's start
    std::vector<std::size_t> pageLines;
    std::vector<std::size_t> eofs;
    // -1 means that no usable count was declared, which differs from a declared 0.
    int declaredPages = -1;
    bool special = false;
};

// Lines of [b, e), cut byte by byte.
std::vector<Line> Cut(std::string_view bytes, u64 b, u64 e, bool ignoreCase) {
    std::vector<Line> lines;
    u64 start = b;
    for (u64 i = b; i < e; ++i) {
        // Zero can stand for "no line end here", because a real end lies at least one past i.
        u64 endAt = 0;
        if (bytes[i] == '\n') endAt = i + 1;
        // CR LF is one line end only if the LF is still inside the section. In "a\r\nb" the CR at
        // 1 gives the end 3 and the content "a", and the scan goes on at 3. A CR as the section's
        // last byte ends its line alone, even if an LF follows in the file.
        if (bytes[i] == '\r') endAt = (i + 1 < e && bytes[i + 1] == '\n') ? i + 2 : i + 1;
        if (!endAt) continue;
        Line l;
        l.begin = start;
        l.end = endAt;
        l.content = std::string(bytes.substr(start, i - start));
        lines.push_back(l);
        start = endAt;
        i = endAt - 1;
    }
    // A last line without a line end still counts. A section that closes with a line end gets no
    // extra empty line.
    if (start < e) {
        Line l;
        l.begin = start;
        l.end = e;
        l.content = std::string(bytes.substr(start, e - start));
        lines.push_back(l);
    }
    for (Line& l : lines) l.kw = KeywordOf(l.content, ignoreCase);
    return lines;
}

// The test for structure: a keyword in binary data or inside an embedded document must not count
// for the outer one.
bool Top(const Line& l, const char* kw) {
    return !l.skipped && l.kw == kw;
}

// The order of the steps matters. Binary data is marked first, since keywords in it are mere
// bytes; then documents are paired over what remains; only then can header, pages and trailer be
// read from the unskipped lines. The trailer needs the last page, and prolog and setup need the
// first page or the trailer.
Model Build(std::string_view bytes, u64 b, u64 e, bool ignoreCase) {
    Model m;
    m.sectionBegin = b;
    m.sectionEnd = e;
    m.lines = Cut(bytes, b, e, ignoreCase);
    auto& L = m.lines;
    const std::size_t n = L.size();
    // Binary sections.
    for (std::size_t i = 0; i < n; ++i) {
        if (L[i].binary) continue;
        if (L[i].kw != "%%BeginData:" && L[i].kw != "%%BeginBinary:") continue;
        const std::vector<std::string> w = Words(Value(L[i]));
        long long count = 0;
        // A count that is missing, malformed, zero or negative opens no binary section, and the
        // lines after it are read as usual.
        if (w.empty() || !Number(w[0], count) || count <= 0) continue;
        bool lineCount = false;
        // The third word decides the unit: "%%BeginData: 3 ASCII Lines" marks the next three
        // lines. The word is compared without regard to case even when keywords are
        // case-sensitive. Otherwise the count is in bytes.
        if (L[i].kw == "%%BeginData:" && w.size() >= 3) {
            std::string u;
            for (char c : w[2]) u += Up(c);
            lineCount = u == "LINES";
        }
        std::size_t j = i + 1;
        if (lineCount) {
            for (long long k = 0; k < count && j < n; ++k, ++j) L[j].binary = true;
        } else {
            // A sum that wrapped round would give a target before the data, so it is held at the
            // largest value instead.
            const u64 target = L[i].end + static_cast<u64>(count) < L[i].end
                                   ? UINT64_MAX
                                   : L[i].end + static_cast<u64>(count);
            // A line is binary as a whole if it begins before the target. With the opening line
            // ending at 20 and a count of 10, lines beginning at 20 and 28 are marked, even if the
            // second runs on to 40; one beginning at 30 is not.
            for (; j < n && L[j].begin < target; ++j) L[j].binary = true;
        }
        i = j - 1;
    }
    for (Line& l : L) l.skipped = l.binary;
    // Embedded documents: the matching end line by a depth counter; lacking one, the first
    // %%EOF at its own level; lacking both, no document.
    auto isBegin = [&](std::size_t i) { return !L[i].binary && L[i].kw == "%%BeginDocument"; };
    // These tests look at the binary mark and not at the skipped one, because the skipped marks
    // change while documents are being marked.
    auto isEnd = [&](std::size_t i) { return !L[i].binary && L[i].kw == "%%EndDocument"; };
    auto isEof = [&](std::size_t i) { return !L[i].binary && L[i].kw == "%%EOF"; };
    // Both memoised: nested unclosed documents would otherwise take exponential time.
    std::vector<std::size_t> matched(n, n + 1), extents(n, n + 1);
    auto match = [&](std::size_t i) -> std::size_t {
        // In both tables n + 1 means not yet computed and n means none was found, so every value
        // up to n is a finished answer.
        if (matched[i] <= n) return matched[i];
        matched[i] = n;
        int depth = 0;
        for (std::size_t j = i; j < n; ++j) {
            if (isBegin(j)) ++depth;
            if (isEnd(j) && --depth == 0) return matched[i] = j;
        }
        return n;
    };
    // The last line of the document begun at i (n: none); `inside` lines are marked.
    std::function<std::size_t(std::size_t)> extent = [&](std::size_t i) -> std::size_t {
        if (extents[i] <= n) return extents[i];
        std::size_t x = match(i);
        for (std::size_t j = i + 1; x == n && j < n; ++j) {
            if (isBegin(j)) {
                const std::size_t y = extent(j);
                if (y < n) j = y;
            } else if (isEof(j)) {
                x = j;
            }
        }
        return extents[i] = x;
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (!isBegin(i)) continue;
        const std::size_t x = extent(i);
        if (x == n) continue;
        const bool endsWithEof = match(i) == n;
        // The opening line stays unmarked, so it can still end the header below.
        for (std::size_t j = i + 1; j < x; ++j) L[j].skipped = true;
        if (endsWithEof) {
            // A closing %%EOF belongs to the embedded document, so it must not appear among the
            // outer end comments. An %%EndDocument line stays unmarked.
            L[x].skipped = true;
            i = x;
        } else {
            i = x - 1;  // the end line is read at this level (and pairs nothing more)
        }
    }
    for (const Line& l : L) {
        if (!l.skipped) continue;
        // Lines touch each other, so neighbouring skipped lines join into one range, even where
        // binary data meets an embedded document.
        if (!m.skipped.empty() && m.skipped.back().second == l.begin) {
            m.skipped.back().second = l.end;
        } else {
            m.skipped.push_back({l.begin, l.end});
        }
    }

    // The header.
    m.header = e;
    for (std::size_t i = 0; i < n; ++i) {
        const Line& l = L[i];
        // An empty line, or one without a leading '%', ends the header in front of itself. If no
        // line ends it, the header fills the section.
        if (l.binary || l.content.empty() || l.content[0] != '%') {
            m.header = l.begin;
            break;
        }
        if (l.skipped) continue;
        const std::string& k = l.kw;
        if (k == "%%BeginProlog" || k == "%%BeginSetup" || k == "%%Page:" || k == "%%Trailer" ||
            k == "%%BeginDefaults" || k == "%%BeginDocument") {
            m.header = l.begin;
            break;
        }
        if (k == "%%EndComments") {
            // Unlike the keywords above, which open the next part, %%EndComments is itself part of
            // the header.
            m.header = l.end;
            break;
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (Top(L[i], "%%Page:")) m.pageLines.push_back(i);
        if (Top(L[i], "%%EOF")) m.eofs.push_back(i);
    }
    // The added 1 shuts out the last page line itself, so a trailer can only begin after it. A
    // %%Trailer line between pages is therefore passed over.
    const u64 after = m.pageLines.empty() ? m.header : L[m.pageLines.back()].begin + 1;
    m.trailer = e;
    bool found = false;
    // Searched from the back, so the last %%Trailer wins. Without one, the first %%EOF in the same
    // stretch starts the trailer, and without either the trailer is empty at the section's end.
    for (std::size_t i = n; i-- > 0;) {
        if (L[i].begin < after) break;
        if (Top(L[i], "%%Trailer")) {
            m.trailer = L[i].begin;
            found = true;
            break;
        }
    }
    if (!found) {
        for (std::size_t i : m.eofs) {
            if (L[i].begin >= after) {
                m.trailer = L[i].begin;
                break;
            }
        }
    }
    const u64 firstPage = m.pageLines.empty() ? m.trailer : L[m.pageLines[0]].begin;
    m.setup = firstPage;
    // With neither %%EndProlog nor %%BeginSetup the prolog reaches to the first page and the setup
    // is empty.
    m.prolog = firstPage;
    bool endProlog = false;
    for (const Line& l : L) {
        if (l.begin < m.header || l.begin >= firstPage) continue;
        if (Top(l, "%%EndProlog")) {
            // The %%EndProlog line belongs to the prolog, whereas a %%BeginSetup line below
            // belongs to the setup, hence the end of one and the beginning of the other.
            m.prolog = l.end;
            endProlog = true;
            break;
        }
    }
    if (!endProlog) {
        for (const Line& l : L) {
            if (l.begin < m.header || l.begin >= firstPage) continue;
            if (Top(l, "%%BeginSetup")) {
                m.prolog = l.begin;
                break;
            }
        }
    }
    // %%Pages and %%PageOrder: the first in the header unless "(atend)", else the last in
    // the trailer.
    auto value = [&](const char* kw, std::string& v) {
        const Line* head = nullptr;
        const Line* tail = nullptr;
        for (const Line& l : L) {
            if (!Top(l, kw)) continue;
            if (l.begin < m.header && !head) head = &l;
            if (l.begin >= m.trailer) tail = &l;
        }
        std::string hv;
        if (head) {
            hv = Value(*head);
            const auto w = Words(hv);
            // "(atend)" defers to the trailer only as the sole word and in this exact case. If the
            // trailer then has no such line, the value counts as absent and v is left alone.
            if (!(w.size() == 1 && w[0] == "(atend)")) {
                v = hv;
                return true;
            }
        }
        if (tail) {
            v = Value(*tail);
            return true;
        }
        return false;
    };
    std::string v;
    if (value("%%Pages:", v)) {
        const auto w = Words(v);
        long long count = 0;
        // Only the first word counts. The upper bound keeps the cast to int exact; a count beyond
        // it leaves -1.
        if (!w.empty() && Number(w[0], count) && count >= 0 && count <= INT32_MAX) {
            m.declaredPages = static_cast<int>(count);
        }
    }
    if (value("%%PageOrder:", v)) {
        const auto w = Words(v);
        std::string u;
        if (!w.empty()) {
            for (char c : w[0]) u += Up(c);
        }
        m.special = u == "SPECIAL";
    }
    return m;
}

// Checks the index against the model first, then checks properties of the index alone: its ranges
// must join up, and selecting every page must reproduce the section.
void Compare(std::string_view bytes, const ps::DocumentIndex& index, const Model& m) {
    Check(index.header.begin == m.sectionBegin && index.header.end == m.header, "header");
    Check(index.prolog.end == m.prolog, "prolog");
    Check(index.setup.end == m.setup, "setup");
    Check(index.trailer.begin == m.trailer && index.trailer.end == m.sectionEnd, "trailer");
    Check(index.pages.size() == m.pageLines.size(), "page count");
    for (std::size_t i = 0; i < index.pages.size(); ++i) {
        const Line& l = m.lines[m.pageLines[i]];
        Check(index.pages[i].range.begin == l.begin, "page begin");
        const u64 end = i + 1 < m.pageLines.size() ? m.lines[m.pageLines[i + 1]].begin : m.trailer;
        Check(index.pages[i].range.end == end, "page end");
    }
    Check(index.binarySections.size() == m.skipped.size(), "binary section count");
    for (std::size_t i = 0; i < m.skipped.size(); ++i) {
        Check(index.binarySections[i].begin == m.skipped[i].first &&
                  index.binarySections[i].end == m.skipped[i].second,
              "binary section");
    }
    Check(index.endComments.size() == m.eofs.size(), "end comment count");
    for (std::size_t i = 0; i < m.eofs.size(); ++i) {
        Check(index.endComments[i].begin == m.lines[m.eofs[i]].begin, "end comment");
    }
    Check(index.declaredPages == m.declaredPages, "declared pages");
    Check((index.order == ps::PageOrder::Special) == m.special, "page order");
    // The model does not work out this answer itself. It checks conditions that a yes must meet,
    // and that a no comes with a reason.
    if (index.pageByPage) {
        Check(!index.pages.empty(), "page by page without pages");
        Check(index.whyNot.empty(), "page by page with a reason against");
        Check(!m.special, "page by page in a special order");
        Check(
            m.declaredPages < 0 || static_cast<std::size_t>(m.declaredPages) == index.pages.size(),
            "page by page with the wrong count");
        for (std::size_t i : m.eofs) {
            Check(m.lines[i].begin >= m.trailer, "page by page with an early %%EOF");
        }
    } else {
        Check(!index.whyNot.empty(), "no reason given");
    }

    // Contiguous ranges over the section; all pages in order give the section back.
    u64 at = m.sectionBegin;
    for (ps::ByteRange r : {index.header, index.prolog, index.setup}) {
        Check(r.begin == at && r.end >= r.begin, "contiguous");
        at = r.end;
    }
    std::vector<int> all;
    for (std::size_t i = 0; i < index.pages.size(); ++i) {
        // A page can never be empty, as it holds at least its own %%Page line, so its end must lie
        // strictly after its beginning.
        Check(index.pages[i].range.begin == at && index.pages[i].range.end > at, "page order");
        at = index.pages[i].range.end;
        all.push_back(static_cast<int>(i));
    }
    Check(index.trailer.begin == at, "trailer follows");
    std::string out;
    ps::WritePageSelection(bytes, index, all, [&](std::string_view s) { out += s; });
    Check(out == bytes.substr(m.sectionBegin, m.sectionEnd - m.sectionBegin), "selection");
}

// The same bytes read from a file, a chunk of `chunk` bytes at a time.
void CompareReadInChunks(std::string_view bytes, bool ignoreCase, std::size_t chunk,
                         const ps::DocumentIndex& index) {
    const int fd = memfd_create("page-index", MFD_CLOEXEC);
    Check(fd >= 0, "memfd");
    for (std::size_t at = 0; at < bytes.size();) {
        // A write may take fewer bytes than asked, so the loop goes on from what was accepted. An
        // empty input writes nothing and tests an empty file.
        const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
        Check(n > 0, "memfd write");
        at += static_cast<std::size_t>(n);
    }
    // The descriptor must stay open until the index is built, because the name leads to the memory
    // file through it.
    const ps::DocumentIndex read = ps::IndexFile("/proc/self/fd/" + std::to_string(fd),
                                                 {.ignoreCase = ignoreCase, .readChunk = chunk});
    ::close(fd);
    Check(read == index, "read in chunks");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The lowest bit sets the case option, and the other seven give a chunk size of 1 to 128. A
    // first byte of 7 means ignoring case and reading 4 bytes at a time, so keywords and CR LF
    // pairs get split between chunks.
    const bool ignoreCase = data[0] & 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const ps::DocumentIndex index =
        ps::IndexDocument(bytes, ps::IndexOptions{.ignoreCase = ignoreCase});
    Check(index.postScript.end <= bytes.size(), "section inside the file");
    CompareReadInChunks(bytes, ignoreCase, 1 + (data[0] >> 1), index);
    // The PostScript section: the whole input, or what a DOS EPS header points to.
    u64 begin = 0, end = bytes.size();
    // Read as unsigned, since a negative char would neither equal 0xC5 nor combine correctly in
    // the shifts below.
    const auto* u = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() >= 4 && u[0] == 0xC5 && u[1] == 0xD0 && u[2] == 0xD3 && u[3] == 0xC6) {
        // Once the four bytes match, the section is empty unless the header is complete and its
        // offset lies past the header and inside the file.
        begin = end = 0;
        if (bytes.size() >= 30) {
            // Lowest byte first: 1E 00 00 00 gives 30. The top byte is widened before the shift,
            // because shifting it by 24 as an int could reach the sign bit.
            const u64 offset = u[4] | u[5] << 8 | u[6] << 16 | static_cast<u64>(u[7]) << 24;
            const u64 length = u[8] | u[9] << 8 | u[10] << 16 | static_cast<u64>(u[11]) << 24;
            if (offset >= 30 && offset < bytes.size()) {
                begin = offset;
                // A length that runs past the file is cut at its end: offset 30 and length 100 in
                // a file of 80 bytes give the section 30 to 80. The sum is 64 bits wide and cannot
                // wrap.
                end = offset + length < bytes.size() ? offset + length : bytes.size();
            }
        }
        Check(index.dosEps, "DOS EPS header");
    }
    Check(index.postScript.begin == begin && index.postScript.end == end, "PostScript section");
    const Model m = Build(bytes, begin, end, ignoreCase);
    Compare(bytes, index, m);

    // ForEachLine: the model's lines, marked as the model marks them.
    std::size_t i = 0;
    ps::ForEachLine(
        bytes, ps::IndexOptions{.ignoreCase = ignoreCase}, [&](ps::ByteRange line, bool inBinary) {
            // Has to come before the model's line is used, or a surplus line would read past the
            // vector.
            Check(i < m.lines.size(), "too many lines");
            Check(line.begin == m.lines[i].begin && line.end == m.lines[i].end, "line");
            Check(inBinary == m.lines[i].skipped, "line marked");
            // Finding the line afresh from its first byte must give the same range as the running
            // scan.
            const ps::ByteRange at = ps::LineAt(bytes, line.begin, index.postScript.end);
            Check(at == line, "LineAt");
            ++i;
        });
    // The callback only sees lines that are delivered, so a scan that stops early shows up here.
    Check(i == m.lines.size(), "too few lines");
    return 0;
}
