#include "vellumor/batch.h"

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
};

void Complain(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

std::optional<Call> Parse(const std::vector<std::string>& args) {
    Call call;
    bool haveFile = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        const bool takesValue =
            option == "--render" || option == "--resolution" || option == "--png-dir";
        if (takesValue && i + 1 >= args.size()) {
            Complain("vellumor: " + option + " needs a value");
            return std::nullopt;
        }
        if (option == "--help") {
            call.help = true;
        } else if (option == "--render") {
            call.file = args[++i];
            haveFile = true;
        } else if (option == "--resolution") {
            const std::string& text = args[++i];
            const char* end = text.data() + text.size();
            auto [stop, error] = std::from_chars(text.data(), end, call.resolution);
            if (error != std::errc() || stop != end || text.empty()) {
                Complain("vellumor: the resolution must be a whole number: " + text);
                return std::nullopt;
            }
        } else if (option == "--png-dir") {
            call.pngDir = args[++i];
        } else if (option == "--no-png") {
            call.noPng = true;
        } else {
            Complain("vellumor: unknown argument " + option);
            return std::nullopt;
        }
    }
    if (call.help) return call;
    if (!haveFile || call.file.empty()) {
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
        return 2;
    }
    if (call->help) {
        std::fputs(kUsage, stdout);
        return 0;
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
