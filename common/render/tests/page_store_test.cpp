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
    layout.format = QImage::Format_RGB32;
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
