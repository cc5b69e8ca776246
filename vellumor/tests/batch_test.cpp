// The batch job, run as the program itself: files written, exit status, stream routing.
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace vellumor {
namespace {

using test::Fixture;

struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

Outcome Vellumor(const QStringList& args, const QString& program = QStringLiteral(VELLUMOR_EXE)) {
    QProcess process;
    if (program == QStringLiteral(VELLUMOR_EXE))
        process.start(program, args);
    else  // through a shell that sets a limit first
        process.start(QStringLiteral("/bin/sh"),
                      QStringList{"-c", program + " \"$@\"", "sh", VELLUMOR_EXE} + args);
    Outcome run;
    if (!process.waitForFinished(120000)) return run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

TEST(Batch, WritesEveryPageAsTheInterpreterRendersIt) {
    QTemporaryDir dir;
    const QString pngDir = dir.filePath("pages");  // created by the job
    const Outcome run = Vellumor(
        {"--render", Q(Fixture("three-pages.ps")), "--resolution", "75", "--png-dir", pngDir});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("GPL Ghostscript"));
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    EXPECT_EQ(QDir(pngDir).entryList({"*.png"}, QDir::Files, QDir::Name),
              (QStringList{"page-1.png", "page-2.png", "page-3.png"}));
    const std::vector<QImage> reference = test::GhostscriptPages(Fixture("three-pages.ps"), 75);
    ASSERT_EQ(reference.size(), 3u);
    for (int n = 1; n <= 3; ++n) {
        const QImage page(pngDir + "/page-" + QString::number(n) + ".png");
        EXPECT_LE(test::DifferingShare(page, reference[static_cast<std::size_t>(n - 1)]), 0.01);
    }
}

TEST(Batch, RelativeNamesMeanTheCurrentFolder) {
    QTemporaryDir dir;
    QProcess process;
    process.setWorkingDirectory(dir.path());
    QFile::copy(Q(Fixture("three-pages.ps")), dir.filePath("doc.ps"));
    process.start(QStringLiteral(VELLUMOR_EXE),
                  {"--render", "doc.ps", "--png-dir", "out", "--resolution", "50"});
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(dir.filePath("out/page-3.png")));
    EXPECT_EQ(QImage(dir.filePath("out/page-1.png")).width(),
              test::GhostscriptPages(Fixture("three-pages.ps"), 50).at(0).width());
}

TEST(Batch, MissingFileIsReportedOnStderr) {
    QTemporaryDir dir;
    const Outcome run = Vellumor({"--render", "/no/such.ps", "--png-dir", dir.path()});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains("File /no/such.ps does not exist.")) << run.err.toStdString();
}

TEST(Batch, FailedRenderWritesThePagesBeforeTheError) {
    QTemporaryDir dir;
    const Outcome run = Vellumor({"--render", Q(Fixture("broken.ps")), "--png-dir", dir.path()});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.contains("/undefined in nosuchoperator")) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains("Unrecoverable error")) << run.err.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList({"*.png"}), QStringList{"page-1.png"});
}

TEST(Batch, NoPngHoldsThePagesOnly) {
    QTemporaryDir dir;
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral(VELLUMOR_EXE),
                  {"--render", Q(Fixture("three-pages.ps")), "--no-png"});
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

class WrongCall : public ::testing::TestWithParam<std::vector<const char*>> {};

TEST_P(WrongCall, ExitsWithTwo) {
    QStringList args;
    for (const char* arg : GetParam())
        args << (QString(arg) == "DOC" ? Q(Fixture("three-pages.ps")) : arg);
    const Outcome run = Vellumor(args);
    EXPECT_EQ(run.status, 2) << run.err.toStdString();
    EXPECT_FALSE(run.err.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Calls, WrongCall,
    ::testing::Values(std::vector<const char*>{"--render"},
                      std::vector<const char*>{"--render", "DOC"},  // neither output choice
                      std::vector<const char*>{"--render", "DOC", "--no-png", "--png-dir", "x"},
                      std::vector<const char*>{"--render", "DOC", "--no-png", "--resolution",
                                               "many"},
                      std::vector<const char*>{"--render", "DOC", "--no-png", "--resolution", "0"},
                      std::vector<const char*>{"--png-dir", "x"},
                      std::vector<const char*>{"--render", "DOC", "--no-png", "--colour"}),
    [](const auto& info) { return "call" + std::to_string(info.index); });

TEST(Batch, NegativeResolutionGivesTheComponentsMessage) {
    const Outcome run =
        Vellumor({"--render", Q(Fixture("three-pages.ps")), "--no-png", "--resolution", "-5"});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains("The resolution cannot be negative"));
}

TEST(Batch, HelpGoesToStdout) {
    const Outcome run = Vellumor({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.contains("--png-dir"));
}

// The library never asks its poll callback: only the time limit ends such a document.
TEST(Batch, TimeoutEndsADocumentThatNeverEnds) {
    QTemporaryDir dir;
    const QString file = dir.filePath("endless.ps");
    QFile endless(file);
    ASSERT_TRUE(endless.open(QIODevice::WriteOnly));
    endless.write("%!\n{} loop\n");
    endless.close();
    const Outcome run = Vellumor({"--render", file, "--no-png", "--timeout", "2"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains("the rendering was stopped after 2 s")) << run.err.toStdString();
}

// A render into a folder that held a longer document's pages leaves only the new ones; other
// files stay, and a page name that is a link loses the link, not what it points to.
TEST(Batch, OldPagesOfTheFolderGo) {
    QTemporaryDir dir;
    const QString out = dir.filePath("out");
    ASSERT_TRUE(QDir().mkpath(out));
    for (int n = 1; n <= 7; ++n) {
        QFile page(out + "/page-" + QString::number(n) + ".png");
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("old");
    }
    for (const char* other : {"notes.txt", "page-x.png", "page-2.png.bak"}) {
        QFile file(out + "/" + other);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    QFile target(dir.filePath("target.png"));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write("target");
    target.close();
    ASSERT_TRUE(QFile::link(dir.filePath("target.png"), out + "/page-9.png"));
    const Outcome run = Vellumor({"--render", Q(Fixture("three-pages.ps")), "--png-dir", out});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::System, QDir::Name),
              (QStringList{"notes.txt", "page-1.png", "page-2.png", "page-2.png.bak", "page-3.png",
                           "page-x.png"}));
    EXPECT_FALSE(QImage(out + "/page-3.png").isNull());
    EXPECT_TRUE(QFile::exists(dir.filePath("target.png")));
}

// Each page is written whole or not at all: on a full disk the job fails naming the page and
// leaves no empty or partial file.
TEST(Batch, FullDiskFailsAndNamesThePage) {
    QTemporaryDir dir;
    const QString out = dir.filePath("small");
    ASSERT_TRUE(QDir().mkpath(out));
    // A real full disk where the test may mount one; a file size limit elsewhere.
    const bool mounted =
        geteuid() == 0 &&
        QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=48k", "tmpfs", out}) == 0;
    const QString program =
        mounted ? QStringLiteral(VELLUMOR_EXE) : QStringLiteral("trap '' XFSZ; ulimit -f 40; exec");
    const Outcome run =
        Vellumor({"--render", Q(Fixture("five-pages.ps")), "--resolution", "150", "--png-dir", out},
                 program);
    const QFileInfoList left = QDir(out).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    if (mounted) QProcess::execute("umount", {out});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(
        run.err.contains(QRegularExpression("Cannot write page [0-9]+ to .*/page-[0-9]+\\.png")))
        << run.err.toStdString();
    for (const QFileInfo& file : left) {
        EXPECT_TRUE(file.fileName().startsWith("page-")) << file.fileName().toStdString();
        EXPECT_FALSE(QImage(file.filePath()).isNull()) << file.fileName().toStdString();
    }
}

TEST(Batch, AntialiasSmoothsThePages) {
    QTemporaryDir dir;
    const Outcome run = Vellumor(
        {"--render", Q(Fixture("three-pages.ps")), "--png-dir", dir.path(), "--antialias"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    const QImage page(dir.filePath("page-1.png"));
    const QImage plain = test::GhostscriptPages(Fixture("three-pages.ps"), 75).at(0);
    ASSERT_EQ(page.size(), plain.size());
    EXPECT_GT(test::DifferingShare(page, plain), 0.005);
}

// A page above the largest raster is refused; the pages after it keep their numbers.
TEST(Batch, RefusedPageFailsTheJobAndKeepsTheNumbers) {
    QTemporaryDir dir;
    const QString file = dir.filePath("huge.ps");
    QFile huge(file);
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    huge.write(
        "%!\n<< /PageSize [72 72] >> setpagedevice showpage\n"
        "{ << /PageSize [7200 7200] >> setpagedevice showpage } stopped pop\n"
        "<< /PageSize [72 36] >> setpagedevice showpage\n");
    huge.close();
    const Outcome run =
        Vellumor({"--render", file, "--resolution", "600", "--png-dir", dir.filePath("out")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains("Page 2 is not shown: The page asks for 60000 x 60000 pixels"))
        << run.err.toStdString();
    EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files, QDir::Name),
              (QStringList{"page-1.png", "page-3.png"}));
}

}  // namespace
}  // namespace vellumor
