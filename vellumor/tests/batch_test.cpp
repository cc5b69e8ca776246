// The batch job, run as the program itself: files written, exit status, stream routing.
#include "vellumor/batch.h"
#include "test_support.h"
#include "vellumor/batch_call.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <thread>
#include <vector>

namespace vellumor {
namespace {

using test::Fixture;

struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

// Runs `program` itself with `args`.
Outcome RunProgram(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    Outcome run;
    if (!process.waitForFinished(120000)) return run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// The viewer with `args`, after `program` when given (a shell's commands that set a limit).
Outcome Vellumor(const QStringList& args, const QString& program = QStringLiteral(VELLUMOR_EXE)) {
    if (program == QStringLiteral(VELLUMOR_EXE)) return RunProgram(program, args);
    return RunProgram(QStringLiteral("/bin/sh"),
                      QStringList{"-c", program + " \"$@\"", "sh", VELLUMOR_EXE} + args);
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// A settings file that cannot be read is named on stderr once, at the start; the pages are
// rendered with the defaults.
TEST(Batch, UnreadableSettingsAreNamedAtTheStart) {
    QTemporaryDir config;
    const QString folder = config.filePath("print-suite/vellumor.ini");
    ASSERT_TRUE(QDir().mkpath(folder));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", config.path());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VELLUMOR_EXE),
                  {"--render", Q(Fixture("three-pages.ps")), "--no-png"});
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 0);
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_EQ(err, "vellumor: The settings file " + folder +
                       " cannot be read (Is a directory). The defaults apply; the file is left "
                       "unchanged.\n");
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
                      std::vector<const char*>{"--render", "DOC", "--no-png", "--colour"},
                      std::vector<const char*>{"--render", "DOC", "--no-png", "--jobs", "0"},
                      std::vector<const char*>{"--render", "DOC", "--no-png", "--pages", "3-1"},
                      std::vector<const char*>{"--render", "DOC", "--no-png", "--pages", "1,,2"}),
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
    // The message names the limit that refused it, and where it is set.
    EXPECT_TRUE(
        run.err.contains("more than the largest raster allowed (1024 MB), "
                         "LargestRasterMB in the [Limits] of vellumor.ini"))
        << run.err.toStdString();
    EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files, QDir::Name),
              (QStringList{"page-1.png", "page-3.png"}));
}

// The bytes of every PNG a run wrote, by name.
std::map<QString, QByteArray> Pngs(const QString& folder) {
    std::map<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList({"*.png"}, QDir::Files)) {
        QFile file(folder + "/" + name);
        if (file.open(QIODevice::ReadOnly)) files[name] = file.readAll();
    }
    return files;
}

class ParallelTest : public ::testing::TestWithParam<const char*> {};

// Several processes page by page write the very PNGs one process writes in sequence.
TEST_P(ParallelTest, WritesTheSamePngsAsOneProcess) {
    QTemporaryDir dir;
    const QString doc = Q(Fixture(GetParam()));
    const Outcome one =
        Vellumor({"--render", doc, "--jobs", "1", "--png-dir", dir.filePath("one")});
    const Outcome three =
        Vellumor({"--render", doc, "--jobs", "3", "--png-dir", dir.filePath("three")});
    ASSERT_EQ(one.status, 0) << one.err.toStdString();
    ASSERT_EQ(three.status, 0) << three.err.toStdString();
    EXPECT_TRUE(three.err.isEmpty()) << three.err.toStdString();
    const auto sequential = Pngs(dir.filePath("one"));
    EXPECT_FALSE(sequential.empty());
    EXPECT_TRUE(Pngs(dir.filePath("three")) == sequential);
}

INSTANTIATE_TEST_SUITE_P(Producers, ParallelTest,
                         ::testing::Values("five-pages.ps", "enscript-three.ps",
                                           "pdftops-five.ps"));

// Only the pages named are written, the same as the whole run writes them; one that is not in
// the document is reported.
TEST(Batch, PagesWritesOnlyThosePages) {
    QTemporaryDir dir;
    const QString doc = Q(Fixture("five-pages.ps"));
    ASSERT_EQ(Vellumor({"--render", doc, "--jobs", "1", "--png-dir", dir.filePath("all")}).status,
              0);
    const Outcome some = Vellumor(
        {"--render", doc, "--pages", "5,2-3", "--jobs", "2", "--png-dir", dir.filePath("some")});
    EXPECT_EQ(some.status, 0) << some.err.toStdString();
    auto all = Pngs(dir.filePath("all"));
    const auto chosen = Pngs(dir.filePath("some"));
    EXPECT_EQ(chosen.size(), 3u);
    for (const auto& [name, bytes] : chosen) EXPECT_EQ(bytes, all[name]) << name.toStdString();

    const Outcome beyond =
        Vellumor({"--render", doc, "--pages", "4,9", "--png-dir", dir.filePath("beyond")});
    EXPECT_EQ(beyond.status, 1);
    EXPECT_TRUE(beyond.err.contains("there is no page 9")) << beyond.err.toStdString();
    EXPECT_EQ(QDir(dir.filePath("beyond")).entryList({"*.png"}), QStringList{"page-4.png"});
}

// A document without page structure renders in sequence, says so, and --pages still holds.
TEST(Batch, DocumentWithoutStructureRendersInSequenceWithANote) {
    QTemporaryDir dir;
    for (const char* name : {"lying-structure.ps", "colour-patches.ps"}) {
        const QString out = dir.filePath(name);
        const Outcome run = Vellumor(
            {"--render", Q(Fixture(name)), "--pages", "1", "--jobs", "2", "--png-dir", out});
        EXPECT_EQ(run.status, 0) << name << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("in sequence")) << name << run.err.toStdString();
        EXPECT_EQ(QDir(out).entryList({"*.png"}), QStringList{"page-1.png"}) << name;
    }
}

// A gzip-compressed document renders as the document itself, and leaves nothing behind.
TEST(Batch, CompressedDocumentRendersAsItsContents) {
    QTemporaryDir dir;
    QTemporaryDir tmp;
    const QString packed = dir.filePath("five-pages.ps.gz");
    ASSERT_EQ(QProcess::execute("/bin/sh", {"-c", "gzip -c \"$0\" > \"$1\"",
                                            Q(Fixture("five-pages.ps")), packed}),
              0);
    ASSERT_EQ(Vellumor({"--render", Q(Fixture("five-pages.ps")), "--pages", "2,5", "--png-dir",
                        dir.filePath("plain")})
                  .status,
              0);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", tmp.path());
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VELLUMOR_EXE),
                  {"--render", packed, "--pages", "2,5", "--png-dir", dir.filePath("packed")});
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(Pngs(dir.filePath("packed")), Pngs(dir.filePath("plain")));
    EXPECT_EQ(Pngs(dir.filePath("packed")).size(), 2u);
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// Every batch mode unpacks a compressed document within UnpackedMB of the settings, as the
// window does: a small file that unpacks to more is refused with the setting's name.
TEST(Batch, CompressedDocumentsUnpackWithinTheSettingsCap) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("config/print-suite/vellumor.ini");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ini).absolutePath()));
    QFile settings(ini);
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[Limits]\nUnpackedMB=1\n");
    settings.close();
    // Five pages and 2 MB of comments behind them, well under the default cap.
    const QString large = dir.filePath("large.ps");
    const QString packed = large + ".gz";
    ASSERT_EQ(
        QProcess::execute("/bin/sh", {"-c",
                                      "cat \"$0\" > \"$1\" && yes '% padding' | head -c 2000000 >> "
                                      "\"$1\" && gzip -c \"$1\" > \"$2\"",
                                      Q(Fixture("five-pages.ps")), large, packed}),
        0);
    for (const QStringList& args :
         {QStringList{"--render", packed, "--no-png"}, QStringList{"--find", "bash", packed},
          QStringList{"--print", "LPT1", packed}}) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(VELLUMOR_EXE), args);
        ASSERT_TRUE(process.waitForFinished(120000));
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        EXPECT_EQ(process.exitCode(), 1) << args.join(' ').toStdString();
        EXPECT_TRUE(
            err.contains("unpacks to more than 1 MB (UnpackedMB in the [Limits] of "
                         "vellumor.ini)"))
            << args.join(' ').toStdString() << ": " << err.toStdString();
    }
}

TEST(Batch, FolderIsNamedAsAFolder) {
    QTemporaryDir dir;
    const Outcome run = Vellumor({"--render", dir.path(), "--no-png"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.trimmed(), dir.path() + " is a folder, not a document.");
}

// A pipe named as the document holds none of the jobs until something writes to it.
TEST(Batch, PipeIsRefusedByEveryJob) {
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe.ps");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QStringList& args :
         {QStringList{"--render", pipe, "--no-png"}, QStringList{"--find", "x", pipe},
          QStringList{"--print", "LPT1", pipe}}) {
        const Outcome run = Vellumor(args);
        EXPECT_EQ(run.status, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(pipe + " is a pipe or a device, not a document."))
            << run.err.toStdString();
    }
}

// The render processes' folders, made in $TMPDIR.
QStringList RenderFolders(const QString& tmp) {
    return QDir(tmp).entryList({"render-*"}, QDir::Dirs | QDir::NoDotAndDotDot);
}

// Waits, with a bound only a hung test reaches, until `done` holds.
bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 6000 && !done(); ++i) usleep(10000);
    return done();
}

// SIGTERM or SIGINT ends the viewer, batch or window, and its render processes' temporary
// folders go with it; so does the window's spare process, there before any document.
TEST(Batch, SignalsRemoveTheTemporaryFolders) {
    QTemporaryDir dir;
    QFile endless(dir.filePath("endless.ps"));
    ASSERT_TRUE(endless.open(QIODevice::WriteOnly));
    endless.write("%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n%%Page: 1 1\n{} loop\n");
    endless.close();
    struct Case {
        QStringList args;
        int signal;
    };
    for (const Case& c :
         std::vector<Case>{{{"--render", endless.fileName(), "--no-png"}, SIGTERM},
                           {{"--render", endless.fileName(), "--no-png", "--jobs", "1"}, SIGINT},
                           {{endless.fileName()}, SIGTERM},
                           {{}, SIGINT}}) {
        QTemporaryDir tmp;
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", tmp.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", tmp.filePath("config"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(VELLUMOR_EXE), c.args);
        ASSERT_TRUE(process.waitForStarted());
        ASSERT_TRUE(WaitFor([&] { return !RenderFolders(tmp.path()).isEmpty(); }))
            << c.args.join(' ').toStdString();
        kill(static_cast<pid_t>(process.processId()), c.signal);
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_TRUE(RenderFolders(tmp.path()).isEmpty()) << c.args.join(' ').toStdString();
    }
}

// The command as installed: the launcher in one folder, the viewer proper and the render
// process (here a script that notes each start and then runs the real one) in the private one.
class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(dir_.filePath("bin")));
        ASSERT_TRUE(QDir().mkpath(dir_.filePath("libexec/print-suite")));
        ASSERT_TRUE(QFile::copy(VELLUMOR_EXE, Launcher()));
        ASSERT_TRUE(
            QFile::copy(VELLUMOR_PROPER_EXE, dir_.filePath("libexec/print-suite/vellumor")));
        QFile script(dir_.filePath("libexec/print-suite/render-process"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"$*\" >>'" + Starts().toLocal8Bit() + "'\nexec '" +
                     QByteArray(RENDER_PROCESS_EXE) + "' \"$@\"\n");
        script.close();
        ASSERT_TRUE(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    }
    QString Launcher() const { return dir_.filePath("bin/vellumor"); }
    QString Starts() const { return dir_.filePath("starts.txt"); }
    // The render processes started, the options each was started with.
    QStringList StartsSeen() const {
        QFile file(Starts());
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromLocal8Bit(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir dir_;
};

// How many the launcher starts is RenderProcessesFor's (LaunchCall below). Here: the viewer
// renders with the processes handed on. Each logs its start before it answers, so those used
// are all in the log once the call has ended; one ended unused may be ended before it logs.
TEST_F(LauncherTest, HandsOnARenderProcessForEachJobOfACallThatRenders) {
    const QString file = Q(Fixture("three-pages.ps"));
    const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    struct Case {
        QStringList args;
        int status;
        int handedUsed;   // processes handed on that the call renders with
        int own;          // processes the viewer starts itself, beyond one a core
        bool spareEnded;  // more were handed on than used
    };
    const int two = std::min(2, cores);
    const int three = std::min(3, cores);
    for (const Case& c : std::vector<Case>{
             {{"--render", file, "--no-png", "--jobs", "1"}, 0, 1, 0, false},
             {{"--render=" + file, "--no-png", "--jobs=2"}, 0, two, 2 - two, false},
             // Five jobs for three pages.
             {{"--render", file, "--no-png", "--jobs", "5"}, 0, three, 3 - three, cores > 3},
             {{"--render", file, "--no-png", "--jobs", "5", "--pages", "2"}, 0, 1, 0, false},
             {{"--find", "page", file, "--jobs", "1"}, 0, 1, 0, false},
             {{"--version"}, 0, 0, 0, false},
         }) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QFile::remove(Starts());
        const Outcome run = RunProgram(Launcher(), c.args);
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        const QStringList seen = StartsSeen();
        const auto handed = static_cast<int>(seen.count("--await-limits"));
        EXPECT_EQ(static_cast<int>(seen.size()) - handed, c.own) << "processes of the viewer's own";
        if (c.spareEnded)
            EXPECT_GE(handed, c.handedUsed);
        else
            EXPECT_EQ(handed, c.handedUsed);
    }
    // A call the viewer refuses leaves those handed on unused: they end with it.
    const Outcome refused = RunProgram(Launcher(), {"--render", file});
    EXPECT_EQ(refused.status, 2);
}

TEST_F(LauncherTest, WithoutTheViewerItSaysSo) {
    ASSERT_TRUE(QFile::remove(dir_.filePath("libexec/print-suite/vellumor")));
    const Outcome run = RunProgram(Launcher(), {"--version"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "vellumor: cannot start " + dir_.filePath("libexec/print-suite/vellumor") +
                           ": No such file or directory\n");
}

TEST(LaunchCall, CountsARenderProcessForEachJobUpToTheCoresAndThePages) {
    struct Case {
        std::vector<std::string> args;
        int processes;  // on 8 cores
    };
    for (const Case& c : std::vector<Case>{
             {{"--render", "f.ps", "--no-png"}, 8},
             {{"--render=f.ps", "--no-png", "--jobs", "3"}, 3},
             {{"--render", "f.ps", "--jobs=20"}, 8},
             {{"--render", "f.ps", "--jobs", "1"}, 1},
             {{"--render", "f.ps", "--pages", "2,5-6"}, 3},
             {{"--render", "f.ps", "--pages=1-100", "--jobs", "2"}, 2},
             {{"--find", "word", "f.ps"}, 8},
             {{"--find=word", "f.ps", "--jobs", "4"}, 4},
             // Options and values the viewer refuses: none, and the viewer says why.
             {{"--render", "f.ps", "--jobs", "none"}, 0},
             {{"--render", "f.ps", "--jobs", "0"}, 0},
             {{"--render", "f.ps", "--pages", "5-4"}, 0},
             {{"--render", "f.ps", "--jobs"}, 0},
             {{"--render", "f.ps", "--match-case"}, 0},
             {{"--find", "word", "f.ps", "--pages", "1"}, 0},
             {{"--render", "f.ps", "--find", "word"}, 0},
             {{"--render", "f.ps", "--help"}, 0},
             // Nothing rendered: the window, another batch, an option after "--".
             {{"f.ps"}, 0},
             {{"--version"}, 0},
             {{"--print", "f.ps"}, 0},
             {{"--", "--render", "f.ps"}, 0},
             {{"--renderer", "f.ps"}, 0},
         }) {
        std::string call;
        for (const std::string& arg : c.args) call += arg + " ";
        EXPECT_EQ(RenderProcessesFor(c.args, 8), c.processes) << call;
    }
}

TEST(PageList, ReadsNumbersAndRanges) {
    struct Case {
        const char* text;
        std::optional<std::vector<int>> pages;
    };
    for (const Case& c :
         std::vector<Case>{{"1,5-9,11003", std::vector<int>{1, 5, 6, 7, 8, 9, 11003}},
                           {"3,1-3", std::vector<int>{3, 1, 2}},
                           {"7", std::vector<int>{7}},
                           {"", std::nullopt},
                           {"0", std::nullopt},
                           {"2-", std::nullopt},
                           {"5-4", std::nullopt},
                           {"1,", std::nullopt},
                           {"-3", std::nullopt},
                           {"99999999", std::nullopt}})
        EXPECT_EQ(ParsePageList(c.text), c.pages) << c.text;
}

}  // namespace
}  // namespace vellumor
