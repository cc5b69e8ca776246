// The page index of a PostScript document: its structure (header, prolog, setup, pages,
// trailer and what their comments say) read byte for byte from the file without running it,
// whether the document can be rendered page by page, and documents cut down to chosen pages.
// Standard C++ only; failures to read a file raise std::system_error with the errno.
//
// The rules, for every reader of the suite (the viewer, the two-up job, the composer):
//
// - Lines end at LF, CR LF or a CR not followed by LF; a line is read with its end. A comment
//   is recognised by its first bytes only: "%%Page:" at the start of a line, nothing else.
//   Keywords are compared as written (IndexOptions::ignoreCase compares them in capitals).
// - A file that begins with the DOS EPS header (bytes C5 D0 D3 C6) is read through the
//   PostScript section the header points to; every range below is still a file offset.
// - Binary sections are skipped by their counts, so that nothing inside them is read as a
//   comment: "%%BeginData: n [type [Bytes|Lines]]" takes the n bytes (or n lines) after its
//   line, "%%BeginBinary: n" the n bytes after its line. A section ends at the first line
//   start at or after its last byte's end (a count that ends inside a line takes the rest of
//   that line); a count that is no number skips nothing; one past the end takes the rest.
// - Embedded documents ("%%BeginDocument" .. "%%EndDocument", nested) are skipped as a whole:
//   their pages, trailers and "%%EOF" belong to them. Begin and end lines pair as brackets do
//   (binary sections skipped). A "%%BeginDocument" without its "%%EndDocument" ends with its
//   own first "%%EOF" (an included EPS file that lost its end line); one without either is
//   not taken for an embedded document at all, and its lines belong to the enclosing one.
//   So an unclosed embedded document never swallows the pages that follow it.
// - The header runs from the start through "%%EndComments", or up to the first line that
//   does not begin with "%", or to the first "%%BeginProlog", "%%BeginSetup", "%%Page:",
//   "%%Trailer", "%%BeginDefaults" or "%%BeginDocument", whichever comes first. Its values
//   ("%%Pages:", "%%BoundingBox:", ...) are taken from their first line in the header; one
//   given as "(atend)", or missing from the header, from its last line in the trailer.
// - Each "%%Page: label ordinal" outside binary sections and embedded documents begins a
//   page, which runs to the next page or to the trailer. The trailer begins at the last
//   "%%Trailer" after the last page; lacking one, at the first "%%EOF" after the last page.
//   (With no pages: the last "%%Trailer", else the first "%%EOF", after the header.)
// - The prolog runs from the header to the end of the first "%%EndProlog" line before the
//   first page (lacking one: to the first "%%BeginSetup", else to the first page); the setup
//   from there to the first page: "%%BeginSetup" .. "%%EndSetup" and whatever lies around it.
//   Header, prolog, setup, the pages and the trailer follow each other without a gap and
//   cover the PostScript section exactly.
// - Page values ("%%PageBoundingBox:", "%%PageOrientation:", "%%PageMedia:") come from their
//   first line in the page that is not "(atend)"; lacking one, from "%%BeginDefaults" ..
//   "%%EndDefaults".
// - "%%EOF" does not stop the reading: pages after it are still indexed (a renderer that
//   runs the whole file draws them). `endComment` is the first "%%EOF" outside binary data
//   and embedded documents, where a program that copies the document stops.
// - Page by page only when: pages are found; "%%PageOrder:" is not "Special"; their number
//   is what "%%Pages:" says (where it says one); the ordinals given rise; no "%%Trailer" or
//   "%%EOF" comes before the last page has ended; no prolog or setup comment lies among the
//   pages, and a "%%BeginProlog" or "%%BeginSetup" ends before the first page; and nothing
//   but blank lines and comments follows the "%%EOF" that ends the document.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace common::postscript {

struct ByteRange {
    std::uint64_t begin = 0, end = 0;  // [begin, end) file offsets
    std::uint64_t size() const { return end - begin; }
    bool empty() const { return end <= begin; }
    bool operator==(const ByteRange&) const = default;
};

enum class Orientation { Unknown, Portrait, Landscape };
enum class PageOrder { Unknown, Ascend, Descend, Special };

struct BoundingBox {
    double llx = 0, lly = 0, urx = 0, ury = 0;
    bool valid = false;  // four numbers were given
    bool operator==(const BoundingBox&) const = default;
};

struct Media {
    std::string name;
    double width = 0, height = 0;  // points
    bool operator==(const Media&) const = default;
};

struct PageEntry {
    std::string label;  // as written, without the parentheses of a PostScript string
    int ordinal = 0;    // 0 when the comment gives none
    ByteRange range;    // from its "%%Page:" line to the next page or the trailer
    BoundingBox boundingBox;
    Orientation orientation = Orientation::Unknown;
    std::string media;  // the name of a "%%DocumentMedia" entry, or empty
    bool operator==(const PageEntry&) const = default;
};

struct DocumentIndex {
    ByteRange postScript;  // the PostScript section: the whole file, or the DOS EPS's part
    bool dosEps = false;   // the file begins with the DOS EPS header
    bool eps = false;      // the first line says "%!PS-Adobe-n EPSF-n"
    ByteRange header, prolog, setup, trailer;
    std::vector<PageEntry> pages;
    int declaredPages = -1;  // "%%Pages:", -1 when not given
    PageOrder order = PageOrder::Unknown;
    BoundingBox boundingBox, hiResBoundingBox;
    Orientation orientation = Orientation::Unknown;
    std::vector<Media> media;  // "%%DocumentMedia:" with its "%%+" lines
    // Bytes never read as comments, in file order and disjoint: the data of binary sections
    // and the insides of embedded documents (their begin and end lines are not part of it).
    std::vector<ByteRange> binarySections;
    // The first "%%EOF" line outside binary data and embedded documents; empty when none.
    ByteRange endComment;
    std::vector<ByteRange> endComments;  // all of them, in file order
    // Whether rendering the prolog and setup once and then any page alone by its range (see
    // WritePageSelection) draws what the whole document draws; `whyNot` says in a sentence
    // why not (shown to the user).
    bool pageByPage = false;
    std::string whyNot;
    bool operator==(const DocumentIndex&) const = default;
};

struct IndexOptions {
    bool ignoreCase = false;  // keywords compared in capitals ("%%page:" is a page too)
    // Bytes IndexFile reads at a time into the buffer it uses again (a longer line grows it).
    std::size_t readChunk = std::size_t{256} << 10;
};

DocumentIndex IndexDocument(std::string_view bytes);  // the bytes of a whole file
DocumentIndex IndexDocument(std::string_view bytes, const IndexOptions& options);
// Regular files only (no directory, FIFO or device); raises std::system_error.
DocumentIndex IndexFile(const std::string& path);
DocumentIndex IndexFile(const std::string& path, const IndexOptions& options);

// A document of only the chosen pages (0-based indices into index.pages, in the order given,
// repeats allowed): header, prolog, setup, those pages, trailer, each range's bytes as they
// are; written through `sink`. Used for rendering a page alone and for printing a range.
// An index out of range is skipped.
void WritePageSelection(std::string_view bytes, const DocumentIndex& index,
                        const std::vector<int>& pages,
                        const std::function<void(std::string_view)>& sink);

// The lines of a document's PostScript section (a DOS EPS: of the part its header points
// to), each with its end, in order, with whether it lies inside a binary section or an
// embedded document (by the rules above). The begin and end lines of a section themselves
// ("%%BeginData:", "%%EndData", "%%BeginDocument:", "%%EndDocument") are not inside it; the
// data lines of a section are, as is the "%%EOF" that ends an unclosed embedded document.
// For a program that changes comment lines of a document it copies, but must leave binary
// data and included documents exactly as they are.
void ForEachLine(std::string_view bytes,
                 const std::function<void(ByteRange line, bool inBinary)>& visit);
void ForEachLine(std::string_view bytes, const IndexOptions& options,
                 const std::function<void(ByteRange line, bool inBinary)>& visit);

// The length of the line end at the end of `line` (0, 1 or 2), for the lines above.
std::size_t LineEndLength(std::string_view line);

// The line that begins at `at`: through its end (LF, CR LF or a lone CR), or to `limit`
// (at most the size of `bytes`) when it has none before. For walking the ranges above.
ByteRange LineAt(std::string_view bytes, std::uint64_t at, std::uint64_t limit);

// The first line start at or after `at` (0 and `limit` count as line starts), for copying
// whole lines in runs.
std::uint64_t NextLineStart(std::string_view bytes, std::uint64_t at, std::uint64_t limit);

}  // namespace common::postscript
