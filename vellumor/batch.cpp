#include "vellumor/batch.h"

#include "platform/command_line.h"
#include "platform/system_error.h"
#include "vellumor/batch_call.h"
#include "vellumor/find_batch.h"
#include "vellumor/ghostscript.h"
#include "vellumor/print_batch.h"
#include "vellumor/viewer_settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSaveFile>

#include "common/postscript/page_index.h"
#include "common/render/freed_memory.h"
#include "common/render/handed_process.h"
#include "common/render/interpreter_args.h"
#include "vellumor/render_pool.h"
#include "vellumor/termination.h"
#include "vellumor/unpacked_file.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

namespace vellumor {

namespace {

constexpr const char* kUsage =
    "usage: vellumor [FILE]\n"
    "       vellumor --render FILE [--resolution DPI] (--png-dir DIR | --no-png)\n"
    "                [--antialias] [--timeout SECONDS] [--jobs N] [--pages LIST]\n"
    "       vellumor --find TEXT FILE [--match-case] [--jobs N] [--timeout SECONDS]\n"
    "       vellumor --print QUEUE|LPT1..LPT4 [--pages LIST] FILE\n"
    "       vellumor --help | --version\n"
    "\n"
    "Without options the viewer opens (and renders FILE when one is named). FILE may be\n"
    "gzip-compressed (x.ps.gz, x.eps.gz); the viewer reads it again when it changes on disk.\n"
    "--render FILE      render FILE through the interpreter\n"
    "--resolution DPI   dots per inch (default 75)\n"
    "--png-dir DIR      write every page as DIR/page-N.png (N from 1); DIR is created, and\n"
    "                   the page-N.png files it held before are removed\n"
    "--no-png           render and hold the pages, write nothing\n"
    "--antialias        smooth text and graphics (default: the interpreter's plain rendering)\n"
    "--timeout SECONDS  stop a rendering that takes longer, and fail\n"
    "--jobs N           render processes at once (default: the number of cores); a document\n"
    "                   whose structure comments give its pages is rendered page by page in\n"
    "                   N processes, one that has none in one process, with a note on\n"
    "                   stderr; --jobs 1 renders in one process\n"
    "--pages LIST       only these pages, e.g. 1,5-9,11003 (by the structure comments, without\n"
    "                   rendering the pages before them)\n"
    "--find TEXT        print the pages of FILE that hold TEXT, one line each in page order:\n"
    "                   PAGE HITS LABEL (the page's number from 1, its number of hits, the\n"
    "                   label of its %%Page comment or the number again); case is ignored\n"
    "                   unless --match-case; words apart on a line match TEXT with a blank;\n"
    "                   exit 0 with hits, 1 with none or when the search failed (stderr\n"
    "                   says which); --jobs and --timeout as for --render\n"
    "--print QUEUE|LPTn send FILE raw to a printer queue of the spooler, or to the port\n"
    "                   LPT1..LPT4 of ports.ini; with --pages only those pages, cut out of\n"
    "                   the document by its structure comments (a document without them\n"
    "                   prints only whole)\n";

struct Call {
    std::string file;
    int resolution = 75;
    std::string pngDir;
    bool noPng = false;
    bool antialias = false;
    int timeout = 0;         // seconds; 0: none
    int jobs = 0;            // 0: the number of cores
    std::vector<int> pages;  // empty: all
    bool help = false;
    bool version = false;
};

void Complain(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

std::optional<Call> Parse(const std::vector<std::string>& args) {
    const platform::ScannedCommandLine scanned =
        platform::ScanCommandLine(args, RenderCallOptions());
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
        // Any whole number: the component itself refuses one below 1, with its own message.
        const std::optional<int> dpi = platform::NumberInRange(*text, INT_MIN, INT_MAX);
        if (!dpi) {
            Complain("vellumor: the resolution must be a whole number: " + *text);
            return std::nullopt;
        }
        call.resolution = *dpi;
    }
    if (const auto text = scanned.Value("timeout")) {
        const std::optional<int> seconds = platform::NumberInRange(*text, 1, INT_MAX);
        if (!seconds) {
            Complain("vellumor: the timeout must be a whole number of seconds: " + *text);
            return std::nullopt;
        }
        call.timeout = *seconds;
    }
    if (const auto text = scanned.Value("jobs")) {
        const std::optional<int> jobs = platform::NumberInRange(*text, 1, INT_MAX);
        if (!jobs) {
            Complain("vellumor: --jobs needs a whole number of 1 or more: " + *text);
            return std::nullopt;
        }
        call.jobs = *jobs;
    }
    if (const auto text = scanned.Value("pages")) {
        const std::optional<std::vector<int>> pages = ParsePageList(*text);
        if (!pages) {
            Complain("vellumor: --pages needs page numbers and ranges such as 1,5-9,11003: " +
                     *text);
            return std::nullopt;
        }
        call.pages = *pages;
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
        const std::string why = reason != 0
                                    ? platform::SystemErrorText(reason, platform::Language::English)
                                    : file.errorString().toStdString();
        Complain("Cannot write page " + std::to_string(page) + " to " + Local(name) + ": " + why);
        file.cancelWriting();
    }
    return written;
}

// The limits of each of `processes` render processes: the cores that no process has help
// them take their pages over from the library.
common::render::RenderLimits LimitsFor(const ViewerSettings& settings, int processes) {
    constexpr int kMostPackThreads = 4;
    common::render::RenderLimits limits = settings.limits;
    limits.packThreads = std::clamp(CoreCount() / std::max(1, processes), 1, kMostPackThreads);
    // With threads to take them over, pages up to 600 dpi are drawn whole and handed over by
    // exchanging their memory: drawn band by band, the library copies each band out of a
    // buffer of its own (bash(1) at 600 dpi, --jobs 1: 1.32 of gs's time in bands, 1.02 whole).
    // The process then holds two rasters (some 360 MB at 600 dpi against 56 MB in bands), so
    // larger pages stay in bands. Without pack threads the library's thread packs each band
    // while it is in the cache.
    constexpr std::uint64_t kWholeWithPackers = std::uint64_t{128} << 20;
    if (limits.packThreads > 1)
        limits.wholeRaster = std::max(limits.wholeRaster, kWholeWithPackers);
    return limits;
}

PoolOptions OptionsFor(const Call& call, const ViewerSettings& settings, int jobs) {
    PoolOptions options;
    options.program = TGhostScript::RendererProgram();
    options.limits = LimitsFor(settings, jobs);
    common::render::RenderSettings render;
    render.resolution = call.resolution;
    render.screenDepth = 24;  // three bytes a pixel, as the PNG files hold them
    render.antialias = call.antialias;
    options.arguments = common::render::InterpreterArguments(options.program, render);
    options.reduce = common::render::ReduceFactor(render);
    options.processes = jobs;
    // Every page is wanted from the start: a process is never left waiting for its next.
    options.ahead = 1;
    return options;
}

QString PageName(const QString& pngDir, int page) {
    return pngDir + "/page-" + QString::number(page) + ".png";
}

// Page by page in `jobs` processes; each page is written as it arrives. `mismatch` when a
// page's section drew no page or more than one: nothing is trusted then.
int RunPaged(const Call& call, const common::postscript::DocumentIndex& index, RenderPool& pool,
             const QString& pngDir, bool& mismatch) {
    const int count = static_cast<int>(index.pages.size());
    std::vector<int> wanted = call.pages;
    int status = 0;
    if (wanted.empty()) {
        for (int n = 1; n <= count; ++n) wanted.push_back(n);
    } else {
        const auto beyond = std::remove_if(wanted.begin(), wanted.end(), [&](int n) {
            if (n <= count) return false;
            Complain("vellumor: there is no page " + std::to_string(n) + " in " + call.file + " (" +
                     std::to_string(count) + " pages)");
            return true;
        });
        if (beyond != wanted.end()) status = 1;
        wanted.erase(beyond, wanted.end());
    }
    if (wanted.empty()) return status;

    QEventLoop loop;
    std::map<int, common::render::CompressedPage> held;  // --no-png: the pages, compressed
    bool writeFailed = false;
    bool timedOut = false;
    QObject::connect(&pool, &RenderPool::text, &loop,
                     [](common::render::Msg stream, const std::string& text) {
                         Write(stream == common::render::Msg::Output ? stdout : stderr, text);
                     });
    QObject::connect(&pool, &RenderPool::page, &loop,
                     [&](int number, const common::render::CompressedPage& page) {
                         if (pngDir.isEmpty()) {
                             held[number] = page;
                             return;
                         }
                         if (!WritePage(page.Expand(), PageName(pngDir, number), number)) {
                             writeFailed = true;
                             pool.Stop();
                             loop.quit();
                         }
                     });
    QObject::connect(&pool, &RenderPool::refused, &loop, [&](int number, const std::string& why) {
        std::fflush(stdout);
        Complain("Page " + std::to_string(number) + " is not shown: " + NameTheLimit(why) + ".");
        status = 1;
    });
    QObject::connect(&pool, &RenderPool::failed, &loop, [&](const std::string& message) {
        std::fflush(stdout);
        Complain(message);
        status = 1;
    });
    QObject::connect(&pool, &RenderPool::mismatch, &loop, [&](int) {
        mismatch = true;
        loop.quit();
    });
    QObject::connect(&pool, &RenderPool::finished, &loop, [&](bool) { loop.quit(); });
    bool terminated = false;
    OnTermination(&loop, [&] {
        terminated = true;
        pool.Stop();
        loop.quit();
    });
    if (call.timeout > 0)
        QTimer::singleShot(std::chrono::seconds(call.timeout), &loop, [&] {
            timedOut = true;
            pool.Stop();
            loop.quit();
        });
    try {
        pool.SetLayout(LayoutOf(index));
        pool.Want(wanted);
        // The pool has started all the processes it takes; the launcher's others go.
        common::render::ReleaseHandedProcesses();
    } catch (const std::exception& failure) {
        Complain(failure.what());
        return 1;
    }
    if (!TerminationAsked()) loop.exec();
    // The program ends next: the processes that wait for a page are not waited for.
    pool.Leave();
    std::fflush(stdout);
    std::fflush(stderr);
    if (terminated || TerminationAsked()) {
        Complain("vellumor: ended by a signal");
        return 1;
    }
    if (timedOut) {
        Complain("vellumor: the rendering was stopped after " + std::to_string(call.timeout) +
                 " s");
        return 1;
    }
    return writeFailed ? 1 : status;
}

// The whole file in one process, its pages in order; with --pages only those are written.
int RunInSequence(const Call& call, const QString& pngDir, const ViewerSettings& settings) {
    TGhostScript gs(24);
    gs.SetResolution(call.resolution);
    // The interpreter's plain rendering unless asked, so that the pages match its own PNGs.
    gs.SetAntialias(call.antialias);
    gs.SetLimits(LimitsFor(settings, 1));
    gs.SetPageBudget(settings.pageBudget);
    gs.SetPageFileCap(settings.pageFileCap);

    QElapsedTimer clock;
    clock.start();
    bool timedOut = false;
    gs.SetOnWaiting([&] {
        // SIGTERM or SIGINT: the render process ends and its folder goes.
        if (TerminationAsked()) gs.StopRendering();
        if (call.timeout > 0 && !timedOut && clock.elapsed() >= qint64{call.timeout} * 1000) {
            timedOut = true;
            gs.StopRendering();
        }
    });
    gs.SetOnOutput([](std::string& value, int) { Write(stdout, value); });
    gs.SetOnError([](std::string& value, int) { Write(stderr, value); });
    int status = 0;
    try {
        gs.CreateInstance();
        common::render::ReleaseHandedProcesses();  // one process renders in sequence
        gs.InitInterpreter();
        if (!gs.RunFile(call.file, true)) status = 1;
        gs.ExitInterpreter();
        gs.LeaveInstance();  // the program ends next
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
        Complain("vellumor: the rendering was stopped after " + std::to_string(call.timeout) +
                 " s");
    if (TerminationAsked()) {
        Complain("vellumor: ended by a signal");
        return 1;
    }

    std::vector<int> pages = call.pages;
    if (pages.empty()) {
        for (int page = 1; page <= gs.PageCount(); ++page) pages.push_back(page);
    }
    for (int page : pages) {
        if (page > gs.PageCount()) {
            if (!timedOut && status == 0)
                Complain("vellumor: there is no page " + std::to_string(page) + " in " + call.file +
                         " (" + std::to_string(gs.PageCount()) + " pages)");
            status = 1;
            continue;
        }
        // A page that was refused is a failed job, though the others are written.
        if (!gs.PageRefusal(page).empty()) status = 1;
    }

    // The pages delivered before a failure are written too: they are what the file holds.
    for (int page : pages) {
        if (pngDir.isEmpty() || page > gs.PageCount()) continue;
        try {
            const QImage image = gs.GetPage(page);
            if (image.isNull()) continue;  // a refused page: its number stays free
            if (!WritePage(image, PageName(pngDir, page), page)) return 1;
        } catch (const std::exception& error) {
            Complain(error.what());
            return 1;
        }
    }
    return status;
}

}  // namespace

bool IsBatchCall(const std::vector<std::string>& args) {
    for (const std::string& arg : args)
        if (arg.rfind("--", 0) == 0) return true;
    return false;
}

int RunBatch(const std::vector<std::string>& args) {
    // The job's pages and text arrive in blocks that are freed again and again; the program
    // ends with the job.
    common::render::KeepFreedMemory();
    if (IsFindCall(args) && !std::any_of(args.begin(), args.end(), [](const std::string& arg) {
            return arg == "--help" || arg == "--version";
        }))
        return RunFind(args);
    if (IsPrintCall(args)) return RunPrintBatch(args);
    const std::optional<Call> parsed = Parse(args);
    if (!parsed) {
        std::fputs(kUsage, stderr);
        return platform::ToStatus(platform::ExitCode::WrongCall);
    }
    const Call* call = &*parsed;
    if (call->help) {
        std::fputs(kUsage, stdout);
        return platform::ToStatus(platform::ExitCode::Done);
    }
    if (call->version) {
        std::fputs(platform::VersionText("vellumor").c_str(), stdout);
        return platform::ToStatus(platform::ExitCode::Done);
    }

    // Ended by SIGTERM or SIGINT, the job stops its render processes, so their folders go.
    if (QCoreApplication::instance()) OnTermination(QCoreApplication::instance(), [] {});
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(fs::path(call->file), error);
    if (fs::is_directory(status)) {
        Complain(call->file + " is a folder, not a document.");
        return 1;
    }
    const ViewerSettings settings = ReadViewerSettings(ViewerSettingsFile());
    if (!settings.problem.empty()) Complain("vellumor: " + settings.problem);
    if (call->resolution <= 0) {
        // The component's own message.
        TGhostScript gs(24);
        gs.SetResolution(call->resolution);
        return 2;
    }

    // Made absolute now, before anything renders.
    QString pngDir;
    if (!call->noPng) {
        pngDir = QDir(QFile::decodeName(call->pngDir.c_str())).absolutePath();
        if (!QDir().mkpath(pngDir)) {
            Complain("Cannot create the folder " + call->pngDir);
            return 1;
        }
        if (!RemoveOldPages(pngDir)) return 1;
    }

    // A compressed document (x.ps.gz) is rendered from its unpacked copy.
    Call job = *call;
    UnpackedFile unpacked;
    if (fs::exists(status)) {
        try {
            unpacked = UnpackedFile(call->file, settings.unpackedCap);
        } catch (const std::exception& failure) {
            Complain(failure.what());
            return 1;
        }
        job.file = unpacked.Path();
    }
    call = &job;
    const int jobs = call->jobs > 0 ? call->jobs : CoreCount();
    const bool parallel = jobs > 1 || !call->pages.empty();
    if (parallel && fs::exists(status)) {
        // The first render process starts while the document is indexed: for a long document
        // both take about as long.
        std::unique_ptr<RenderPool> pool;
        try {
            pool = std::make_unique<RenderPool>(call->file, RenderPool::LayoutToCome{},
                                                OptionsFor(*call, settings, jobs));
        } catch (const std::exception& failure) {
            Complain(failure.what());
            return 1;
        }
        common::postscript::DocumentIndex index;
        try {
            index = common::postscript::IndexFile(call->file);
        } catch (const std::exception& failure) {
            index.pageByPage = false;
            index.whyNot = failure.what();
        }
        if (!index.pageByPage) pool.reset();
        if (index.pageByPage) {
            bool mismatch = false;
            const int done = RunPaged(*call, index, *pool, pngDir, mismatch);
            pool.reset();
            if (!mismatch) return done;
            Complain("vellumor: " + call->file +
                     ": the pages do not follow the structure comments; rendered in sequence");
            if (!pngDir.isEmpty() && !RemoveOldPages(pngDir)) return 1;
        } else {
            Complain("vellumor: " + call->file + ": " +
                     (index.whyNot.empty() ? std::string("no page structure") : index.whyNot) +
                     " Rendered in sequence.");
        }
    }
    return RunInSequence(*call, pngDir, settings);
}

}  // namespace vellumor
