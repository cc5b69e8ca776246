#include "common/render/page_store.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace common::render {
namespace {

// A page of noise, so that compression leaves it large.
CompressedPage Noise(unsigned seed, int height = 64) {
    PageLayout layout;
    layout.width = 256;
    layout.height = height;
    layout.format = PixelFormat::RGB32;
    layout.bytesPerLine = 1024;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(layout.bytesPerLine) * height);
    std::mt19937 random(seed);
    for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random());
    return CompressedPage::Compress(layout, bytes.data(), layout.bytesPerLine, layout.bytesPerLine);
}

// The files this process holds open that were removed from `folder`.
int UnnamedFilesIn(const QString& folder) {
    int count = 0;
    DIR* fds = opendir("/proc/self/fd");
    while (dirent* entry = readdir(fds)) {
        char target[4096];
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t size = readlink(link.c_str(), target, sizeof target - 1);
        if (size <= 0) continue;
        const std::string path(target, static_cast<std::size_t>(size));
        if (path.rfind(folder.toStdString() + "/", 0) == 0 &&
            path.find("(deleted)") != std::string::npos)
            ++count;
    }
    closedir(fds);
    return count;
}

// Replacing pages again and again (another resolution) reuses the file's space: the file
// does not grow with every pass, and it is made in $TMPDIR.
TEST(PageStore, PageFileHonoursTmpdirAndReusesFreedSpace) {
    QTemporaryDir tmp;
    const char* before = std::getenv("TMPDIR");
    const std::string saved = before ? before : "";
    setenv("TMPDIR", tmp.path().toLocal8Bit().constData(), 1);
    {
        PageStore store;
        store.SetMemoryBudget(0);
        for (unsigned n = 0; n < 8; ++n) store.Put(n, Noise(n));
        EXPECT_EQ(store.MemoryBytes(), 0u);
        EXPECT_EQ(UnnamedFilesIn(tmp.path()), 1);
        const std::uint64_t onePass = store.FileBytes();
        EXPECT_GT(onePass, 0u);
        for (unsigned pass = 1; pass <= 5; ++pass)
            for (unsigned n = 0; n < 8; ++n) store.Put(n, Noise(n + 100 * pass));
        EXPECT_LE(store.FileBytes(), onePass * 5 / 4);
        const QImage back = store.Image(3);
        EXPECT_EQ(back, Noise(503).Expand());
        store.Truncate(0);
        EXPECT_EQ(store.FileBytes(), 0u);  // the whole file is free again
    }
    EXPECT_EQ(UnnamedFilesIn(tmp.path()), 0);
    if (before)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

// Beyond the cap of the page file pages stay in memory, none is lost.
TEST(PageStore, PageFileStaysWithinItsCap) {
    PageStore store;
    store.SetMemoryBudget(0);
    const std::size_t page = Noise(1).HeldBytes();
    store.SetFileCap(page * 3);
    for (unsigned n = 0; n < 6; ++n) store.Put(n, Noise(n));
    EXPECT_LE(store.FileBytes(), page * 3);
    EXPECT_GT(store.MemoryBytes(), 0u);
    for (unsigned n = 0; n < 6; ++n) EXPECT_EQ(store.Image(n), Noise(n).Expand()) << n;
}

}  // namespace
}  // namespace common::render

#include "common/render/supersample.h"

namespace common::render {
namespace {

// Keeps the bands it is handed, as top-first rows.
class RowSink : public RenderSink {
public:
    void Text(Msg, std::string_view) override {}
    void Input(int) override {}
    void Size(int w, int h, int, unsigned) override { size = {w, h}; }
    void Refused(int, const std::string&) override {}
    void Band(const RasterBand& band) override {
        width = band.header.biWidth;
        height = band.header.biHeight;
        for (int r = 0; r < band.rows; ++r) {
            const int index = band.bottomFirst ? band.rows - 1 - r : r;
            const unsigned char* row = band.bytes + static_cast<std::size_t>(index) * band.raster;
            rows.emplace_back(row, row + static_cast<std::size_t>(band.header.biWidth) * 3);
        }
        if (band.last) ++pages;
    }
    std::pair<int, int> size;
    int width = 0, height = 0, pages = 0;
    std::vector<std::vector<unsigned char>> rows;
};

// A 24-bit page of 9 x 10 pixels whose byte at (x, y, channel) is known.
unsigned char Byte(int x, int y, int c) {
    return static_cast<unsigned char>((x * 29 + y * 13 + c * 7) % 251);
}

RowSink Reduce(const std::vector<int>& bandRows, bool bottomFirst) {
    const int width = 9, height = 10, raster = 28;  // padded rows, as the library pads them
    RowSink rows;
    ReducingSink sink(rows);
    sink.SetFactor(4);
    BitmapInfoHeader header;
    header.biWidth = width;
    header.biHeight = height;
    header.biBitCount = 24;
    int top = 0;
    std::vector<unsigned char> bytes;
    for (std::size_t b = 0; b < bandRows.size(); ++b) {
        const int count = bandRows[b];
        bytes.assign(static_cast<std::size_t>(raster) * count, 0xAB);
        for (int r = 0; r < count; ++r) {
            const int index = bottomFirst ? count - 1 - r : r;
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    bytes[static_cast<std::size_t>(index) * raster + x * 3 + c] =
                        Byte(x, top + r, c);
        }
        RasterBand band;
        band.number = 1;
        band.header = header;
        band.raster = raster;
        band.rows = count;
        band.bottomFirst = bottomFirst;
        band.last = b + 1 == bandRows.size();
        band.bytes = bytes.data();
        sink.Band(band);
        top += count;
    }
    return rows;
}

// Each pixel of the reduced page is the mean of its square, the squares at the right and
// bottom edges cut short; bands of any height and either row order give the same page.
TEST(ReducingSink, MeansOfSquaresWhateverTheBands) {
    const RowSink whole = Reduce({10}, true);
    EXPECT_EQ(whole.width, 3);
    EXPECT_EQ(whole.height, 3);
    ASSERT_EQ(whole.rows.size(), 3u);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0, n = 0;
                for (int yy = y * 4; yy < std::min(10, y * 4 + 4); ++yy)
                    for (int xx = x * 4; xx < std::min(9, x * 4 + 4); ++xx, ++n)
                        sum += Byte(xx, yy, c);
                EXPECT_EQ(whole.rows[y][x * 3 + c], (sum + n / 2) / n) << x << "," << y;
            }
    for (const std::vector<int>& bands : {std::vector<int>{3, 3, 3, 1}, {1, 9}, {5, 5}}) {
        EXPECT_EQ(Reduce(bands, false).rows, whole.rows);
        EXPECT_EQ(Reduce(bands, true).rows, whole.rows);
    }
    EXPECT_EQ(whole.pages, 1);
}

}  // namespace
}  // namespace common::render
