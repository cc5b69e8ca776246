#include "vellumor/batch.h"

#include "platform/command_line.h"
#include "platform/dialogs.h"
#include "vellumor/ghostscript.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <charconv>
#include <cstdio>
#include <exception>
#include <optional>

namespace vellumor {

namespace {

constexpr const char* kUsage =
    "usage: vellumor [FILE]\n"
    "       vellumor --render FILE [--resolution DPI] (--png-dir DIR | --no-png)\n"
    "       vellumor --help | --version\n"
    "\n"
    "Without options the viewer opens (and renders FILE when one is named).\n"
    "--render FILE     render FILE through the interpreter\n"
    "--resolution DPI  dots per inch (default 75)\n"
    "--png-dir DIR     write every page as DIR/page-N.png (N from 1); DIR is created\n"
    "--no-png          render and hold the pages, write nothing\n";

struct Call {
    std::string file;
    int resolution = 75;
    std::string pngDir;
    bool noPng = false;
    bool help = false;
    bool version = false;
};

void Complain(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

std::optional<Call> Parse(const std::vector<std::string>& args) {
    const platform::ScannedCommandLine scanned = platform::ScanCommandLine(
        args, {{"render", true}, {"resolution", true}, {"png-dir", true}, {"no-png", false}});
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
        const char* end = text->data() + text->size();
        auto [stop, error] = std::from_chars(text->data(), end, call.resolution);
        if (error != std::errc() || stop != end || text->empty()) {
            Complain("vellumor: the resolution must be a whole number: " + *text);
            return std::nullopt;
        }
    }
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
    platform::StderrAnswerer answerer;
    platform::ScopedAnswerer scoped(answerer);

    // Three bytes a pixel, as the PNG files hold them: a quarter less raster to render and hold.
    TGhostScript gs(24);
    gs.SetResolution(call->resolution);  // a refused value is reported on stderr
    if (gs.Resolution() != call->resolution) return 2;

    // Made absolute now: rendering makes the document's folder the current one.
    QString pngDir;
    if (!call->noPng) {
        pngDir = QDir(QFile::decodeName(call->pngDir.c_str())).absolutePath();
        if (!QDir().mkpath(pngDir)) {
            Complain("Cannot create the folder " + call->pngDir);
            return 1;
        }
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

    // The pages delivered before a failure are written too: they are what the file holds.
    for (int page = 1; !call->noPng && page <= gs.PageCount(); ++page) {
        const QString name = pngDir + "/page-" + QString::number(page) + ".png";
        try {
            if (!gs.GetPage(page).save(name, "PNG")) {
                Complain("Cannot write " + QFile::encodeName(name).toStdString());
                return 1;
            }
        } catch (const std::exception& error) {
            Complain(error.what());
            return 1;
        }
    }
    return status;
}

}  // namespace vellumor
