#include "vellumor/unpacked_file.h"

#include "test_support.h"

#include "platform/testing/scratch_dir.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace vellumor {
namespace {

using platform::testing::ScratchDir;

// `file` compressed by gzip itself, into `packed`.
void Gzip(const std::string& file, const std::string& packed) {
    QProcess gzip;
    gzip.setStandardInputFile(QString::fromStdString(file));
    gzip.setStandardOutputFile(QString::fromStdString(packed));
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-c")});
    ASSERT_TRUE(gzip.waitForFinished(60000));
    ASSERT_EQ(gzip.exitCode(), 0);
}

// The message of what unpacking `file` throws; empty when it does not.
std::string Refusal(const std::string& file, std::uint64_t cap = UnpackedFile::kDefaultCap) {
    try {
        const UnpackedFile unpacked(file, cap);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return {};
}

// Known by its first bytes, whatever its name; the page index sees the unpacked bytes.
TEST(UnpackedFile, GzipIsKnownByItsSignature) {
    ScratchDir dir;
    const std::string plain = test::Fixture("five-pages.ps");
    const std::string contents = ScratchDir::ReadFile(plain);
    for (const char* name : {"five.ps.gz", "five.eps.gz", "five.ps", "five"}) {
        Gzip(plain, dir.File(name));
        const UnpackedFile unpacked(dir.File(name));
        EXPECT_TRUE(unpacked.Unpacked()) << name;
        EXPECT_EQ(ScratchDir::ReadFile(unpacked.Path()), contents) << name;
        EXPECT_EQ(std::filesystem::path(unpacked.Path()).filename().string(),
                  std::string(name).substr(0, std::string(name).rfind(".gz")))
            << name;
    }
    const UnpackedFile asItIs(plain);
    EXPECT_FALSE(asItIs.Unpacked());
    EXPECT_EQ(asItIs.Path(), plain);
}

// A damaged, cut or endless file is refused with a message, and leaves no folder behind.
TEST(UnpackedFile, DamagedCutShortOrTooLargeIsRefused) {
    ScratchDir dir;
    ScratchDir tmp;
    const std::string saved = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    setenv("TMPDIR", tmp.path().c_str(), 1);
    Gzip(test::Fixture("five-pages.ps"), dir.File("good.ps.gz"));
    const std::string packed = ScratchDir::ReadFile(dir.File("good.ps.gz"));
    std::string damaged = packed;
    for (std::size_t i = 20; i < damaged.size() - 8; i += 7)
        damaged[i] = static_cast<char>(~damaged[i]);
    dir.Write("zeros", std::string(std::size_t{3} << 20, '\0'));
    Gzip(dir.File("zeros"), dir.File("bomb.ps.gz"));
    struct Case {
        std::string name;
        std::string bytes;  // empty: written above
        std::uint64_t cap;
        std::string said;
    };
    const std::vector<Case> cases = {
        {"cut.ps.gz", packed.substr(0, packed.size() / 2), UnpackedFile::kDefaultCap,
         "it is damaged or cut short (no complete gzip file)."},
        {"no-end.ps.gz", packed.substr(0, packed.size() - 4), UnpackedFile::kDefaultCap,
         "it is damaged or cut short (no complete gzip file)."},
        {"damaged.ps.gz", damaged, UnpackedFile::kDefaultCap,
         "it is damaged or cut short (no complete gzip file)."},
        {"header-only.ps.gz", packed.substr(0, 10), UnpackedFile::kDefaultCap,
         "it is damaged or cut short (no complete gzip file)."},
        {"bomb.ps.gz", "", std::uint64_t{1} << 20,
         "it unpacks to more than 1 MB (UnpackedMB in the [Limits] of vellumor.ini)."},
    };
    for (const Case& c : cases) {
        if (!c.bytes.empty()) dir.Write(c.name, c.bytes);
        EXPECT_EQ(Refusal(dir.File(c.name), c.cap),
                  "Cannot unpack " + dir.File(c.name) + ": " + c.said)
            << c.name;
    }
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
    EXPECT_EQ(Refusal(dir.File("bomb.ps.gz"), std::uint64_t{4} << 20), "");
    if (saved.empty())
        unsetenv("TMPDIR");
    else
        setenv("TMPDIR", saved.c_str(), 1);
}

// A pipe or a device named as a document is refused at once: opening one for reading would
// wait until something writes to it.
TEST(UnpackedFile, WhatIsNoFileIsRefusedWithoutWaiting) {
    ScratchDir dir;
    ASSERT_EQ(mkfifo(dir.File("pipe.ps").c_str(), 0600), 0);
    EXPECT_EQ(Refusal(dir.File("pipe.ps")),
              dir.File("pipe.ps") + " is a pipe or a device, not a document.");
    EXPECT_EQ(Refusal("/dev/zero"), "/dev/zero is a pipe or a device, not a document.");
    EXPECT_EQ(Refusal(dir.path().string()), dir.path().string() + " is a folder, not a document.");
    // What does not exist is left to the caller's own message.
    EXPECT_EQ(Refusal(dir.File("missing.ps")), "");
}

}  // namespace
}  // namespace vellumor
