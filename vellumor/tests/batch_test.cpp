// The batch job, run as the program itself: files written, exit status, stream routing.
#include "test_support.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vellumor {
namespace {

using test::Fixture;

struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

Outcome Vellumor(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(VELLUMOR_EXE), args);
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

}  // namespace
}  // namespace vellumor
