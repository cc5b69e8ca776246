#include "common/render/render_engine.h"

#include "common/render/freed_memory.h"
#include "common/render/pipe_sink.h"
#include "common/render/render_process.h"
#include "common/render/supersample.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <stdexcept>

namespace common::render {

namespace {

RenderEngine* current = nullptr;

constexpr int kCallbackFailed = -1;

std::string Megabytes(std::uint64_t bytes) {
    return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB";
}

}  // namespace

RenderEngine::RenderEngine(RenderSink& sink, std::uint64_t largestRaster, std::uint64_t wholeRaster)
    : sink_(sink), largestRaster_(largestRaster), wholeRaster_(wholeRaster) {
    // The structure of the library's own header, so that the library reads no slot that is
    // not there. A large page gets no raster (display_memalloc): the library then draws it
    // band by band into a buffer of ours, each band cleared, drawn and packed while it is in
    // the cache; a whole raster at 600 dpi cost more to clear and copy than the drawing.
    callbacks_.size = sizeof(display_callback);
    callbacks_.version_major = DISPLAY_VERSION_MAJOR;
    callbacks_.version_minor = DISPLAY_VERSION_MINOR;
    callbacks_.display_open = DisplayOpen;
    callbacks_.display_preclose = DisplayPreclose;
    callbacks_.display_close = DisplayNothing;
    callbacks_.display_presize = DisplayPresize;
    callbacks_.display_size = DisplaySize;
    callbacks_.display_sync = DisplayNothing;
    callbacks_.display_page = DisplayPage;
    callbacks_.display_update = DisplayUpdate;
    callbacks_.display_memalloc = DisplayMemalloc;
    callbacks_.display_memfree = DisplayMemfree;
    callbacks_.display_adjust_band_height = DisplayAdjustBandHeight;
    callbacks_.display_rectangle_request = DisplayRectangleRequest;
    current = this;
}

RenderEngine::~RenderEngine() {
    Delete();
    if (current == this) current = nullptr;
}

int RenderEngine::Create(std::string& failure) {
    const int created = gsapi_new_instance(&instance_, this);
    if (created != 0) {
        instance_ = nullptr;
        failure = "Impossible to open an instance of ghostscript. Error code: ";
        return created;
    }
    auto fail = [&](const char* what, int code) {
        gsapi_delete_instance(instance_);
        instance_ = nullptr;
        failure = what;
        return code;
    };
    if (int code = gsapi_set_stdio(instance_, Input, Output, Error); code < 0)
        return fail("Impossible to assign callback stdio functions: ", code);
    if (int code = gsapi_set_poll(instance_, Poll); code < 0)
        return fail("Impossible to assign callback poll function: ", code);
    if (int code = gsapi_set_display_callback(instance_, &callbacks_); code < 0)
        return fail("Impossible to assign callback display functions: ", code);
    return 0;
}

int RenderEngine::Init(const std::vector<std::string>& arguments) {
    if (!instance_) return -100;
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    initialised_ = true;  // even a failed initialisation is ended with gsapi_exit
    return gsapi_init_with_args(instance_, static_cast<int>(arguments.size()), argv.data());
}

int RenderEngine::Run(const std::string& fileName, int& exitCode) {
    if (!instance_) return -100;
    exitCode = 0;
    return gsapi_run_file(instance_, fileName.c_str(), 0, &exitCode);
}

int RenderEngine::RunBytes(std::string_view bytes, int firstPage, int& exitCode) {
    if (!instance_) return -100;
    exitCode = 0;
    AbandonPage();
    pagesDone_ = firstPage - 1;
    int code = gsapi_run_string_begin(instance_, 0, &exitCode);
    if (code < 0) return code;
    // The library takes its text in pieces of an unsigned length; it asks for more with
    // NeedInput while a piece ends inside a token or a procedure.
    constexpr std::size_t kPiece = 1 << 16;
    while (!bytes.empty()) {
        const std::size_t size = std::min(bytes.size(), kPiece);
        code = gsapi_run_string_continue(instance_, bytes.data(), static_cast<unsigned>(size), 0,
                                         &exitCode);
        bytes.remove_prefix(size);
        if (code < 0 && code != gs_error_NeedInput) {
            int ignored = 0;
            gsapi_run_string_end(instance_, 0, &ignored);
            return code;
        }
    }
    return gsapi_run_string_end(instance_, 0, &exitCode);
}

int RenderEngine::Exit() {
    if (!instance_ || !initialised_) return 0;
    initialised_ = false;
    return gsapi_exit(instance_);
}

void RenderEngine::Delete() {
    if (!instance_) return;
    if (initialised_) gsapi_exit(instance_);
    gsapi_delete_instance(instance_);
    initialised_ = false;
    instance_ = nullptr;
}

int RenderEngine::DisplayOpen(void* handle, void* device) {
    DisplayInfo& info = current->info_;
    info = DisplayInfo{};
    info.handle = handle;
    info.device = device;
    info.header.biSize = 40;
    return 0;
}

int RenderEngine::DisplayNothing(void*, void*) {
    return 0;
}

int RenderEngine::DisplayPresize(void*, void*, int width, int height, int raster, unsigned int) {
    // The raster may go with the old size: until display_size hands over the new one there
    // is none. A page the library could not make a raster for is then refused, not read
    // from freed memory.
    RenderEngine& engine = *current;
    engine.AbandonPage();
    engine.info_.image = nullptr;
    engine.sized_ = false;
    engine.refusal_.clear();
    const std::uint64_t bytes = static_cast<std::uint64_t>(raster < 0 ? 0 : raster) *
                                static_cast<std::uint64_t>(height < 0 ? 0 : height);
    const std::uint64_t allowed = engine.largestRaster_ *
                                  static_cast<std::uint64_t>(engine.scale_) *
                                  static_cast<std::uint64_t>(engine.scale_);
    if (bytes > allowed) {
        engine.refusal_ = "The page asks for " + std::to_string(width) + " x " +
                          std::to_string(height) + " pixels (" + Megabytes(bytes) +
                          "), more than the largest raster allowed (" + Megabytes(allowed) + ")";
        return kCallbackFailed;
    }
    return 0;
}

int RenderEngine::DisplaySize(void*, void*, int width, int height, int raster, unsigned int format,
                              unsigned char* image) {
    RenderEngine& engine = *current;
    DisplayInfo& info = engine.info_;
    info.raster = raster;
    info.format = format;
    info.image = image;
    info.header = HeaderFromFormat(format, width, height);
    engine.sized_ = true;
    engine.sink_.Size(width, height, raster, format);
    return 0;
}

int RenderEngine::DisplayPreclose(void*, void*) {
    current->AbandonPage();
    return 0;
}

void* RenderEngine::DisplayMemalloc(void*, void*, std::size_t size) {
    if (size > current->wholeRaster_) return nullptr;  // the library asks for bands instead
    if (unsigned char* memory = current->sink_.PageMemory(size)) return memory;
    constexpr std::size_t kAlign = 64;
    return std::aligned_alloc(kAlign,
                              (std::max<std::size_t>(size, 1) + kAlign - 1) / kAlign * kAlign);
}

int RenderEngine::DisplayMemfree(void*, void*, void* memory) {
    if (!current->sink_.FreePageMemory(memory)) std::free(memory);
    return 0;
}

int RenderEngine::DisplayAdjustBandHeight(void*, void*, int bandHeight) {
    // Asked before each page. The library's own height is kept: narrower bands cost more in
    // replaying the page's drawing than they save in the cache.
    RenderEngine& engine = *current;
    engine.AbandonPage();
    engine.bandHeight_ = bandHeight;
    return 0;
}

void RenderEngine::AbandonPage() {
    if (!inPage_) return;
    inPage_ = false;
    bandPending_ = false;
    sink_.Refused(pagesDone_, "The interpreter did not finish the page");
}

int RenderEngine::DisplayRectangleRequest(void*, void*, void** memory, int* ox, int* oy,
                                          int* raster, int* planeRaster, int* x, int* y, int* w,
                                          int* h) {
    // Each request says that the band asked for before is drawn.
    RenderEngine& engine = *current;
    *w = *h = 0;
    try {
        if (engine.bandPending_) {
            engine.bandPending_ = false;
            engine.sink_.Band(engine.band_);
        }
        const DisplayInfo& info = engine.info_;
        const int width = info.header.biWidth;
        const int height = info.header.biHeight;
        if (!engine.inPage_) {
            const int number = ++engine.pagesDone_;
            if (!engine.sized_ || width <= 0 || height <= 0 || info.raster <= 0) {
                engine.sink_.Refused(number, engine.refusal_.empty()
                                                 ? "The interpreter made no raster for the page"
                                                 : engine.refusal_);
                return kCallbackFailed;
            }
            if (engine.bandHeight_ <= 0) engine.bandHeight_ = height;
            engine.inPage_ = true;
            engine.bandsLeft_ = (height + engine.bandHeight_ - 1) / engine.bandHeight_;
        } else if (engine.bandsLeft_ == 0) {
            engine.inPage_ = false;
            return 0;  // no more bands: the page is done
        }
        // The bands go top first. With the bottom row first, the library's row 0 is the
        // bottom one, so its bands are asked for from the last one down.
        const bool bottomFirst = (info.format & static_cast<unsigned>(DISPLAY_FIRSTROW_MASK)) ==
                                 static_cast<unsigned>(DISPLAY_BOTTOMFIRST);
        const int bands = (height + engine.bandHeight_ - 1) / engine.bandHeight_;
        const int index = bottomFirst ? engine.bandsLeft_ - 1 : bands - engine.bandsLeft_;
        --engine.bandsLeft_;
        const int top = index * engine.bandHeight_;
        const int rows = std::min(engine.bandHeight_, height - top);
        RasterBand& band = engine.band_;
        band.number = engine.pagesDone_;
        band.header = info.header;
        band.raster = info.raster;
        band.rows = rows;
        band.bottomFirst = bottomFirst;
        band.last = engine.bandsLeft_ == 0;
        const std::size_t bytes =
            static_cast<std::size_t>(info.raster) * static_cast<std::size_t>(rows);
        unsigned char* into = engine.sink_.BandMemory(bytes);
        if (into == nullptr) {
            // The buffer only grows: the shorter band at the top of a page leaves it as it is.
            if (engine.bandBuffer_.size() < bytes) engine.bandBuffer_.resize(bytes);
            into = engine.bandBuffer_.data();
        }
        band.bytes = into;
        *memory = into;
        *ox = 0;
        *oy = top;
        *raster = info.raster;
        *planeRaster = 0;
        *x = 0;
        *y = top;
        *w = width;
        *h = rows;
        engine.bandPending_ = true;
        return 0;
    } catch (const std::exception& error) {
        *w = *h = 0;
        engine.bandPending_ = false;
        if (engine.inPage_) {
            engine.inPage_ = false;
            engine.sink_.Refused(engine.pagesDone_, error.what());
        }
        return kCallbackFailed;
    }
}

int RenderEngine::DisplayUpdate(void*, void*, int, int, int, int) {
    return 0;
}

int RenderEngine::DisplayPage(void*, void*, int, int flush) {
    RenderEngine& engine = *current;
    const int number = ++engine.pagesDone_;
    const DisplayInfo& info = engine.info_;
    try {
        if (info.image == nullptr) {
            // Counted all the same: the pages after it keep their numbers.
            engine.sink_.Refused(number, engine.refusal_.empty()
                                             ? "The interpreter made no raster for the page"
                                             : engine.refusal_);
            return kCallbackFailed;
        }
        // The raster belongs to the library: the sink takes it over before this returns,
        // and its compression runs beside the next page's drawing. Without `flush` (copypage)
        // the library draws the next page over this one.
        RasterBand band;
        band.number = number;
        band.header = info.header;
        band.raster = info.raster;
        band.rows = info.header.biHeight;
        band.bottomFirst = (info.format & static_cast<unsigned>(DISPLAY_FIRSTROW_MASK)) ==
                           static_cast<unsigned>(DISPLAY_BOTTOMFIRST);
        band.last = true;
        band.kept = flush == 0;
        band.bytes = info.image;
        engine.sink_.Band(band);
        return 0;
    } catch (const std::exception& error) {
        engine.sink_.Refused(number, error.what());
        return kCallbackFailed;
    }
}

int RenderEngine::Input(void* caller, char*, int len) {
    static_cast<RenderEngine*>(caller)->sink_.Input(len);
    return 0;  // the end of the input
}

int RenderEngine::Output(void* caller, const char* text, int len) {
    if (len <= 0) return 0;
    static_cast<RenderEngine*>(caller)->sink_.Text(
        Msg::Output, std::string_view(text, static_cast<std::size_t>(len)));
    return len;
}

int RenderEngine::Error(void* caller, const char* text, int len) {
    if (len <= 0) return 0;
    static_cast<RenderEngine*>(caller)->sink_.Text(
        Msg::Error, std::string_view(text, static_cast<std::size_t>(len)));
    return len;
}

int RenderEngine::Poll(void*) {
    return 0;
}

namespace {

// More threads than this bring nothing: packing a page reads it at the memory's speed.
constexpr std::uint64_t kMostPackThreads = 8;

std::uint64_t Number(const std::vector<std::string>& args, const std::string& name,
                     std::uint64_t fallback) {
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] != name) continue;
        std::uint64_t value = 0;
        const std::string& text = args[i + 1];
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error == std::errc() && end == text.data() + text.size()) return value;
    }
    return fallback;
}

// The library writes a device's output file "-" to the C runtime's stdout; it goes to the
// host as DeviceOutput, in the order of the other messages.
ssize_t WriteDeviceOutput(void* cookie, const char* bytes, std::size_t size) {
    static_cast<PipeSink*>(cookie)->Text(Msg::DeviceOutput, std::string_view(bytes, size));
    return static_cast<ssize_t>(size);
}

void SendDeviceOutput(PipeSink& pipe) {
    cookie_io_functions_t deviceOutput{};
    deviceOutput.write = WriteDeviceOutput;
    if (FILE* device = fopencookie(&pipe, "w", deviceOutput)) {
        setvbuf(device, nullptr, _IOFBF, std::size_t{1} << 16);
        stdout = device;
    }
}

// The folder the library writes its scratch files to and the only one a document in safe
// mode may write in: empty, and the host program's alone.
void UseTempFolder(const std::string& directory) {
    if (directory.empty()) return;
    setenv("TMPDIR", directory.c_str(), 1);
    setenv("TEMP", directory.c_str(), 1);
    setenv("TMP", directory.c_str(), 1);
}

std::string Text(const std::vector<std::string>& args, const std::string& name) {
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == name) return args[i + 1];
    return {};
}

// The host's requests, each answered, until its pipe ends; false for a request it does not
// know.
bool Serve(RenderEngine& engine, ReducingSink& sink, PipeSink& pipe) {
    // What a request made the device write reaches the host before the request's answer.
    auto reply = [&pipe](Msg type, const std::string& payload) {
        std::fflush(stdout);
        pipe.Reply(type, payload);
    };
    Message request;
    bool unknown = false;
    while (ReceiveMessage(STDIN_FILENO, request)) {
        PayloadReader in(request.payload);
        switch (request.type) {
            case Msg::Init: {
                std::vector<std::string> arguments;
                for (std::int64_t n = in.Int(); n > 0; --n) arguments.push_back(in.Text());
                // The factor of supersampling, when the host asks for it.
                sink.SetFactor(in.Rest().empty() ? 1 : static_cast<int>(in.Int()));
                engine.SetSupersampling(sink.Factor());
                const int code = engine.Init(arguments);
                reply(Msg::Inited, PayloadWriter().Int(code).Bytes());
                break;
            }
            case Msg::Run: {
                const std::string file = in.Text();
                std::error_code error;
                std::filesystem::current_path(std::filesystem::path(file).parent_path(), error);
                int exitCode = 0;
                const int code = engine.Run(file, exitCode);
                reply(Msg::Ran, PayloadWriter().Int(code).Int(exitCode).Bytes());
                break;
            }
            case Msg::RunBytes: {
                const int firstPage = static_cast<int>(in.Int());
                int exitCode = 0;
                const int code = engine.RunBytes(in.Rest(), firstPage, exitCode);
                reply(Msg::Ran, PayloadWriter().Int(code).Int(exitCode).Bytes());
                break;
            }
            case Msg::Exit: {
                const int code = engine.Exit();
                reply(Msg::Exited, PayloadWriter().Int(code).Bytes());
                break;
            }
            default:
                unknown = true;
                break;
        }
        if (unknown) break;
    }
    return !unknown;
}

}  // namespace

namespace {

// For a process started ahead of its host (handed_process.h): its limits and its folder,
// the arguments of the host's first request added to its own. False when that request is
// something else or does not come.
bool AwaitLimits(std::vector<std::string>& args) {
    if (std::find(args.begin(), args.end(), "--await-limits") == args.end()) return true;
    Message limits;
    if (!ReceiveMessage(STDIN_FILENO, limits) || limits.type != Msg::Limits) return false;
    try {
        PayloadReader in(limits.payload);
        for (std::int64_t n = in.Int(); n > 0; --n) args.push_back(in.Text());
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

}  // namespace

int RenderProcessMain(std::vector<std::string> args) {
    // Ends with the program that started it, whatever the document does.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const pid_t parent = getppid();
    if (parent == 1) return 1;
    // The cores it may run on are its parent's: a launcher starts it away from its own core.
    if (cpu_set_t cores; sched_getaffinity(parent, sizeof cores, &cores) == 0)
        sched_setaffinity(0, sizeof cores, &cores);
    std::signal(SIGPIPE, SIG_IGN);
    // The messages keep standard output for themselves; whatever else the library or a
    // runtime prints goes to standard error.
    const int events = dup(STDOUT_FILENO);
    if (events < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return 1;
    fcntl(events, F_SETFD, FD_CLOEXEC);
    KeepFreedMemory();
    if (!AwaitLimits(args)) return 1;

#if !defined(__SANITIZE_ADDRESS__)
    // The address-space limit; an address sanitizer reserves far more than any limit allows.
    if (const std::uint64_t memory = Number(args, "--memory", 0); memory > 0) {
        const rlimit limit{memory, memory};
        setrlimit(RLIMIT_AS, &limit);
    }
#endif
    UseTempFolder(Text(args, "--temp"));

    PipeSink pipe(events, static_cast<int>(std::min<std::uint64_t>(
                              Number(args, "--pack-threads", 1), kMostPackThreads)));
    // Before the instance exists: the library takes the stdout it writes to when it is made.
    SendDeviceOutput(pipe);
    ReducingSink sink(pipe);
    RenderEngine engine(sink, Number(args, "--raster", UINT64_MAX),
                        Number(args, "--whole-raster", RenderLimits{}.wholeRaster));
    std::string failure;
    const int created = engine.Create(failure);
    // The library's revision comes along: the host programs do not load the library.
    gsapi_revision_t revision{};
    if (gsapi_revision(&revision, sizeof revision) != 0) revision = {};
    pipe.Reply(Msg::Created, PayloadWriter()
                                 .Int(created)
                                 .Text(failure)
                                 .Text(revision.product ? revision.product : "")
                                 .Text(revision.copyright ? revision.copyright : "")
                                 .Int(revision.revision)
                                 .Int(revision.revisiondate)
                                 .Bytes());
    const bool served = Serve(engine, sink, pipe);
    engine.Delete();
    // The last of the device's output goes while the pipe's sink is still there.
    std::fflush(stdout);
    return served ? 0 : 1;
}

}  // namespace common::render
