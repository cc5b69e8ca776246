// The page index on documents of real producers (made at test time by make-documents.sh)
// and on documents whose structure lies: every page cut out by WritePageSelection renders in
// gs bit for bit as that page of the whole document does, and the index says whether the
// document can be rendered page by page.
#include "common/postscript/page_index.h"

#include "platform/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace common::postscript {
namespace {

namespace fs = std::filesystem;
using platform::testing::ScratchDir;

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

int Run(const std::string& cmd, std::string& output) {
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    output.clear();
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) output.append(buf, n);
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The pages of `file` as gs renders them at 50 dpi, raw pixels, one string each.
std::vector<std::string> Render(const std::string& file, const std::string& stem) {
    std::string out;
    const int rc = Run(std::string(GS_PROGRAM) +
                           " -q -dNOPAUSE -dBATCH -dSAFER -sPAPERSIZE=a4 -sDEVICE=ppmraw -r50 -o " +
                           Quote(stem + "-%d.ppm") + " " + Quote(file),
                       out);
    EXPECT_EQ(rc, 0) << file << ":\n" << out;
    EXPECT_EQ(out.find("Error"), std::string::npos) << file << ":\n" << out;
    std::vector<std::string> pages;
    for (int i = 1; fs::exists(stem + "-" + std::to_string(i) + ".ppm"); ++i) {
        const std::string page = stem + "-" + std::to_string(i) + ".ppm";
        pages.push_back(ScratchDir::ReadFile(page));
        fs::remove(page);
    }
    return pages;
}

// The documents, made once per test program.
class Documents {
public:
    static const Documents& Get() {
        static const Documents documents;
        return documents;
    }
    std::string Path(const std::string& name) const { return dir_ / name; }
    bool Has(const std::string& name) const { return fs::exists(Path(name)); }
    const ScratchDir& Dir() const { return dir_; }

private:
    Documents() {
        std::string out;
        const int rc = Run(Quote(SUITE_SOURCE_DIR "/common/postscript/tests/make-documents.sh") +
                               " " + Quote(dir_.path().string()),
                           out);
        if (rc != 0) ADD_FAILURE() << "make-documents.sh failed:\n" << out;
        MakeLies();
    }

    std::string Read(const std::string& name) const { return ScratchDir::ReadFile(Path(name)); }

    static void Replace(std::string& s, const std::string& from, const std::string& to) {
        const std::size_t at = s.find(from);
        if (at == std::string::npos) {
            ADD_FAILURE() << "no " << from;
            return;
        }
        s.replace(at, from.size(), to);
    }

    // Documents whose structure comments lie, made from the producers' documents.
    void MakeLies() const {
        std::string groff = Read("groff.ps");
        std::string wrongCount = groff;
        Replace(wrongCount, "%%Pages: 4", "%%Pages: 7");
        dir_.Write("lie-wrong-page-count.ps", wrongCount);

        std::string eof = groff;
        Replace(eof, "%%Page: 2 2", "%%EOF\n%%Page: 2 2");
        dir_.Write("lie-eof-in-the-middle.ps", eof);

        // Pages 2 and 3 change places, their comments with them.
        const std::string enscript = Read("enscript.ps");
        const std::size_t p2 = enscript.find("%%Page: (2) 2"), p3 = enscript.find("%%Page: (3) 3"),
                          tr = enscript.find("%%Trailer");
        if (p2 == std::string::npos || p3 == std::string::npos || tr == std::string::npos) {
            ADD_FAILURE() << "enscript.ps has not the pages expected";
        } else {
            dir_.Write("lie-pages-out-of-order.ps",
                       enscript.substr(0, p2) + enscript.substr(p3, tr - p3) +
                           enscript.substr(p2, p3 - p2) + enscript.substr(tr));
        }

        // A page comment inside binary data: the data is a string the page pops.
        const std::string data = "(x\n%%Page: 9 9\nshowpage\n) pop\n";
        std::string binary = groff;
        Replace(binary, "%%Page: 2 2\n",
                "%%Page: 2 2\n%%BeginBinary: " + std::to_string(data.size()) + "\n" + data +
                    "%%EndBinary\n");
        dir_.Write("lie-page-comment-in-binary-data.ps", binary);
    }

    ScratchDir dir_;
};

struct ProducerCase {
    const char* file;
    bool pageByPage;
    const char* whyNot;
};

class Producers : public ::testing::TestWithParam<ProducerCase> {};

TEST_P(Producers, EveryPageCutOutRendersAsInTheWholeDocument) {
    const ProducerCase& c = GetParam();
    const Documents& docs = Documents::Get();
    if (!docs.Has(c.file)) GTEST_SKIP() << c.file << ": its producer is not installed";
    const std::string file = docs.Path(c.file);
    const DocumentIndex index = IndexFile(file);
    EXPECT_EQ(index.pageByPage, c.pageByPage) << index.whyNot;
    EXPECT_EQ(index.whyNot, c.whyNot);

    ScratchDir dir;
    const std::vector<std::string> whole = Render(file, dir / "whole");
    ASSERT_FALSE(whole.empty());
    ASSERT_EQ(index.pages.size(), whole.size());
    const std::string bytes = ScratchDir::ReadFile(file);
    for (std::size_t i = 0; i < index.pages.size(); ++i) {
        std::string cut;
        WritePageSelection(bytes, index, {static_cast<int>(i)},
                           [&](std::string_view s) { cut += s; });
        const std::string cutFile = dir.Write("cut.ps", cut);
        const std::vector<std::string> alone = Render(cutFile, dir / "alone");
        ASSERT_EQ(alone.size(), 1u) << "page " << i + 1;
        EXPECT_TRUE(alone[0] == whole[i]) << c.file << ": page " << i + 1 << " differs";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Documents, Producers,
    ::testing::Values(
        ProducerCase{"groff.ps", true, ""}, ProducerCase{"enscript.ps", true, ""},
        ProducerCase{"pdftops.ps", true, ""}, ProducerCase{"cairo.ps", true, ""},
        ProducerCase{"pdf2ps.ps", true, ""}, ProducerCase{"ps2write.ps", true, ""},
        ProducerCase{"imagemagick-eps2.eps", true, ""},
        ProducerCase{"imagemagick-eps3.eps", true, ""}, ProducerCase{"dvips.ps", true, ""},
        ProducerCase{"dos-eps.eps", true, ""},
        ProducerCase{"lie-wrong-page-count.ps", false,
                     "The document says it has 7 pages (%%Pages:), but 4 page comments were "
                     "found."},
        ProducerCase{"lie-eof-in-the-middle.ps", false,
                     "An end comment (%%EOF) comes before the end of the last page."},
        ProducerCase{"lie-pages-out-of-order.ps", false,
                     "The pages are out of order: page 3 has the ordinal 2 after 3 (%%Page:)."},
        ProducerCase{"lie-page-comment-in-binary-data.ps", true, ""}),
    [](const auto& info) {
        std::string n = info.param.file;
        n = n.substr(0, n.find('.'));
        for (char& ch : n) {
            if (ch == '-') ch = '_';
        }
        return n;
    });

// Read from the file a few bytes at a time, every line, CR LF and binary section split across
// reads, a document gives the index its bytes in memory give.
TEST_P(Producers, ReadInSmallChunksGivesTheIndexOfTheBytes) {
    const ProducerCase& c = GetParam();
    const Documents& docs = Documents::Get();
    if (!docs.Has(c.file)) GTEST_SKIP() << c.file << ": its producer is not installed";
    const std::string file = docs.Path(c.file);
    const DocumentIndex whole = IndexDocument(ScratchDir::ReadFile(file));
    EXPECT_EQ(IndexFile(file), whole);
    for (const std::size_t chunk : {1, 2, 3, 61, 4096}) {
        EXPECT_TRUE(IndexFile(file, {.readChunk = chunk}) == whole) << "chunk " << chunk;
    }
}

// What the index reads from the producers' comments.
TEST(Producers, ValuesOfTheirComments) {
    const Documents& docs = Documents::Get();
    const DocumentIndex eps = IndexFile(docs.Path("imagemagick-eps3.eps"));
    EXPECT_TRUE(eps.eps);
    EXPECT_TRUE(eps.boundingBox.valid);
    EXPECT_EQ(eps.boundingBox.urx, 90);
    EXPECT_EQ(eps.boundingBox.ury, 60);
    EXPECT_EQ(eps.binarySections.size(), 1u);  // the image data, "BINARY Bytes"
    const DocumentIndex enscript = IndexFile(docs.Path("enscript.ps"));
    ASSERT_EQ(enscript.pages.size(), 3u);
    EXPECT_EQ(enscript.pages[2].label, "3");
    EXPECT_EQ(enscript.pages[2].ordinal, 3);
    EXPECT_EQ(enscript.declaredPages, 3);  // given at the end
    EXPECT_FALSE(enscript.media.empty());
    const DocumentIndex dos = IndexFile(docs.Path("dos-eps.eps"));
    EXPECT_TRUE(dos.dosEps);
    EXPECT_EQ(dos.postScript.begin, 30u);
    EXPECT_EQ(dos.pages.size(), 1u);  // not the page comment in the preview
}

}  // namespace
}  // namespace common::postscript
