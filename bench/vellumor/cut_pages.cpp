// Writes the document made of the header, prolog and setup of FILE, its pages N... (from 1)
// and its trailer: what gs renders as "that page alone".
//   vellumor_cut_pages FILE N...  > OUT
#include "common/postscript/page_index.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: vellumor_cut_pages FILE N... > OUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const common::postscript::DocumentIndex index = common::postscript::IndexDocument(bytes);
    if (!index.pageByPage) {
        std::fprintf(stderr, "%s: %s\n", argv[1], index.whyNot.c_str());
        return 1;
    }
    std::vector<int> pages;
    for (int i = 2; i < argc; ++i) pages.push_back(std::atoi(argv[i]) - 1);
    common::postscript::WritePageSelection(bytes, index, pages, [](std::string_view part) {
        std::fwrite(part.data(), 1, part.size(), stdout);
    });
    return 0;
}
