#include "common/postscript/page_index.h"

namespace common::postscript {

DocumentIndex IndexDocument(std::string_view bytes) {
    return IndexDocument(bytes, IndexOptions{});
}

DocumentIndex IndexDocument(std::string_view bytes, const IndexOptions&) {
    DocumentIndex index;
    index.postScript = {0, bytes.size()};
    index.whyNot = "The page index is not built yet.";
    return index;
}

DocumentIndex IndexFile(const std::string&) {
    return DocumentIndex{};
}

void WritePageSelection(std::string_view, const DocumentIndex&, const std::vector<int>&,
                        const std::function<void(std::string_view)>&) {}

void ForEachLine(std::string_view bytes,
                 const std::function<void(ByteRange line, bool inBinary)>& visit) {
    ForEachLine(bytes, IndexOptions{}, visit);
}

void ForEachLine(std::string_view, const IndexOptions&,
                 const std::function<void(ByteRange line, bool inBinary)>&) {}

std::size_t LineEndLength(std::string_view line) {
    if (line.empty()) return 0;
    if (line.back() == '\n') return line.size() >= 2 && line[line.size() - 2] == '\r' ? 2 : 1;
    return line.back() == '\r' ? 1 : 0;
}

}  // namespace common::postscript
