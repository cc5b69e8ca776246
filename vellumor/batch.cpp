#include "vellumor/batch.h"

#include "platform/command_line.h"
#include "vellumor/ghostscript.h"
#include "vellumor/viewer_settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>

namespace vellumor {

namespace {

constexpr const char* kUsage =
    "usage: vellumor [FILE]\n"
    "       vellumor --render FILE [--resolution DPI] (--png-dir DIR | --no-png)\n"
    "                [--antialias] [--timeout SECONDS]\n"
    "       vellumor --help | --version\n"
    "\n"
    "Without options the viewer opens (and renders FILE when one is named).\n"
    "--render FILE      render FILE through the interpreter\n"
    "--resolution DPI   dots per inch (default 75)\n"
    "--png-dir DIR      write every page as DIR/page-N.png (N from 1); DIR is created, and\n"
    "                   the page-N.png files it held before are removed\n"
    "--no-png           render and hold the pages, write nothing\n"
    "--antialias        smooth text and graphics (default: the interpreter's plain rendering)\n"
    "--timeout SECONDS  stop a rendering that takes longer, and fail\n";

struct Call {
    std::string file;
    int resolution = 75;
    std::string pngDir;
    bool noPng = false;
    bool antialias = false;
    int timeout = 0;  // seconds; 0: none
    bool help = false;
    bool version = false;
};

bool WholeNumber(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && !text.empty();
}

void Complain(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

std::optional<Call> Parse(const std::vector<std::string>& args) {
    const platform::ScannedCommandLine scanned =
        platform::ScanCommandLine(args, {{"render", true},
                                         {"resolution", true},
                                         {"png-dir", true},
                                         {"no-png", false},
                                         {"antialias", false},
                                         {"timeout", true}});
    if (!scanned.Ok()) {
        Complain("vellumor: " + scanned.error);
        return std::nullopt;
    }
    Call call;
    call.help = scanned.help;
    call.version = scanned.version;
    if (call.help || call.version) return call;
    if (!scanned.positional.empty()) {
        Complain("vellumor: unknown argument " + scanned.positional.front());
        return std::nullopt;
    }
    if (const auto text = scanned.Value("resolution")) {
        if (!WholeNumber(*text, call.resolution)) {
            Complain("vellumor: the resolution must be a whole number: " + *text);
            return std::nullopt;
        }
    }
    if (const auto text = scanned.Value("timeout")) {
        if (!WholeNumber(*text, call.timeout) || call.timeout <= 0) {
            Complain("vellumor: the timeout must be a whole number of seconds: " + *text);
            return std::nullopt;
        }
    }
    call.antialias = scanned.Has("antialias");
    call.file = scanned.Value("render").value_or(std::string());
    call.pngDir = scanned.Value("png-dir").value_or(std::string());
    call.noPng = scanned.Has("no-png");
    if (call.file.empty()) {
        Complain("vellumor: --render FILE is needed");
        return std::nullopt;
    }
    if (call.noPng == !call.pngDir.empty()) {
        Complain("vellumor: give either --png-dir DIR or --no-png");
        return std::nullopt;
    }
    return call;
}

void Write(std::FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

std::string Local(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

// The page files of an earlier render into the same folder would look like part of this
// document: they go before the first page is written. Other files stay.
bool RemoveOldPages(const QString& folder) {
    static const QRegularExpression pageName(QStringLiteral("^page-[0-9]+\\.png$"));
    QDir dir(folder);
    const QStringList names =
        dir.entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (!pageName.match(name).hasMatch()) continue;
        // A link goes, not what it points to.
        if (!QFile::remove(dir.filePath(name))) {
            Complain("Cannot remove the old page " + Local(dir.filePath(name)));
            return false;
        }
    }
    return true;
}

// Written whole or not at all: a full disk leaves no page file behind.
bool WritePage(const QImage& image, const QString& name, int page) {
    QSaveFile file(name);
    errno = 0;
    bool written = file.open(QIODevice::WriteOnly) && image.save(&file, "PNG");
    // The PNG writer keeps the system's reason to itself; errno still has it.
    const int reason = errno;
    written = written && file.commit();
    if (!written) {
        const std::string why =
            reason != 0 ? std::string(std::strerror(reason)) : file.errorString().toStdString();
        Complain("Cannot write page " + std::to_string(page) + " to " + Local(name) + ": " + why);
        file.cancelWriting();
    }
    return written;
}

}  // namespace

bool IsBatchCall(const std::vector<std::string>& args) {
    for (const std::string& arg : args)
        if (arg.rfind("--", 0) == 0) return true;
    return false;
}

int RunBatch(const std::vector<std::string>& args) {
    const std::optional<Call> call = Parse(args);
    if (!call) {
        std::fputs(kUsage, stderr);
        return platform::ToStatus(platform::ExitCode::WrongCall);
    }
    if (call->help) {
        std::fputs(kUsage, stdout);
        return platform::ToStatus(platform::ExitCode::Done);
    }
    if (call->version) {
        std::fputs(platform::VersionText("vellumor").c_str(), stdout);
        return platform::ToStatus(platform::ExitCode::Done);
    }

    // Three bytes a pixel, as the PNG files hold them: a quarter less raster to render and hold.
    TGhostScript gs(24);
    gs.SetResolution(call->resolution);  // a refused value is reported on stderr
    if (gs.Resolution() != call->resolution) return 2;
    // The interpreter's plain rendering unless asked, so that the pages match its own PNGs.
    gs.SetAntialias(call->antialias);
    const ViewerSettings settings = ReadViewerSettings(ViewerSettingsFile());
    gs.SetLimits(settings.limits);
    gs.SetPageBudget(settings.pageBudget);

    // Made absolute now: rendering makes the document's folder the current one.
    QString pngDir;
    if (!call->noPng) {
        pngDir = QDir(QFile::decodeName(call->pngDir.c_str())).absolutePath();
        if (!QDir().mkpath(pngDir)) {
            Complain("Cannot create the folder " + call->pngDir);
            return 1;
        }
        if (!RemoveOldPages(pngDir)) return 1;
    }

    QElapsedTimer clock;
    clock.start();
    bool timedOut = false;
    if (call->timeout > 0) {
        gs.SetOnWaiting([&] {
            if (!timedOut && clock.elapsed() >= qint64{call->timeout} * 1000) {
                timedOut = true;
                gs.StopRendering();
            }
        });
    }
    gs.SetOnOutput([](std::string& value, int) { Write(stdout, value); });
    gs.SetOnError([](std::string& value, int) { Write(stderr, value); });
    int status = 0;
    try {
        gs.CreateInstance();
        gs.InitInterpreter();
        if (!gs.RunFile(call->file, true)) status = 1;
        gs.ExitInterpreter();
        gs.DeleteInstance();
    } catch (const std::exception& error) {
        gs.DeleteInstance();
        std::fflush(stdout);
        Complain(error.what());
        status = 1;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    gs.SetOnOutput(nullptr);
    gs.SetOnError(nullptr);
    if (timedOut)
        Complain("vellumor: the rendering was stopped after " + std::to_string(call->timeout) +
                 " s");

    // A page that was refused is a failed job, though the others are written.
    for (int page = 1; page <= gs.PageCount(); ++page)
        if (!gs.PageRefusal(page).empty()) status = 1;

    // The pages delivered before a failure are written too: they are what the file holds.
    for (int page = 1; !call->noPng && page <= gs.PageCount(); ++page) {
        const QString name = pngDir + "/page-" + QString::number(page) + ".png";
        try {
            const QImage image = gs.GetPage(page);
            if (image.isNull()) continue;  // a refused page: its number stays free
            if (!WritePage(image, name, page)) return 1;
        } catch (const std::exception& error) {
            Complain(error.what());
            return 1;
        }
    }
    return status;
}

}  // namespace vellumor
