/*
 * Runs Ghostscript in a render process and turns its callbacks into messages for the viewer.
 * RenderProcessMain takes one request at a time from standard input and calls the engine; during
 * that call the library calls back into the engine's static functions, which pass text, sizes and
 * pages to the sink. PipeSink queues them, and its one sending thread writes them out in order,
 * compressing pages on the way. Create must succeed before Init and Run can do anything, and a
 * page's raster must be copied before its callback returns.
 */
#include "vellumor/render_engine.h"

#include "vellumor/raster_copy.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>
#include <variant>

namespace vellumor {

namespace {

// The display callbacks find their engine through this pointer, so a process can have one working
// engine at a time; the one built last wins. The stdio callbacks use the caller pointer instead.
RenderEngine* current = nullptr;

constexpr int kCallbackFailed = -1;

// Copies a page raster. A raster of a high resolution is copied in parts side by side: one
// core alone cannot move a page of a hundred megabytes as fast as the library renders it.
void CopyRaster(unsigned char* to, const unsigned char* from, std::size_t bytes) {
    constexpr std::size_t kPartBytes = 8u << 20;
    // One part for each 8 MiB begun, four at most: 20 MiB gives 3 parts, 100 MiB gives 4. Up to 8
    // MiB, and for 0 bytes, no thread is started.
    const std::size_t parts = std::min<std::size_t>(4, (bytes + kPartBytes - 1) / kPartBytes);
    if (parts <= 1) {
        std::memcpy(to, from, bytes);
        return;
    }
    // Rounded up to a multiple of 64, so that parts start at such offsets; the last one is clipped
    // and comes out shorter. 20 MiB in 3 parts gives two of 6990528 bytes and one of 6990464.
    const std::size_t part = (bytes / parts + 63) / 64 * 64;
    std::vector<std::thread> helpers;
    for (std::size_t i = 1; i < parts; ++i) {
        const std::size_t start = std::min(bytes, i * part);
        const std::size_t count = std::min(bytes, start + part) - start;
        helpers.emplace_back([=] { std::memcpy(to + start, from + start, count); });
    }
    std::memcpy(to, from, std::min(bytes, part));
    // All parts must be in place before returning, as the library may reuse its raster after the
    // callback.
    for (std::thread& helper : helpers) helper.join();
}

std::string Megabytes(std::uint64_t bytes) {
    // Rounds up, so a raster one byte over a limit of 512 MB is told as 513 MB and not as equal to
    // the limit.
    return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB";
}

}  // namespace

RenderEngine::RenderEngine(RenderSink& sink, std::uint64_t largestRaster)
    : sink_(sink), largestRaster_(largestRaster) {
    // The structure of the library's own header, so that the library reads no slot that is
    // not there; the slots after display_memfree stay null.
    callbacks_.size = sizeof(display_callback);
    callbacks_.version_major = DISPLAY_VERSION_MAJOR;
    callbacks_.version_minor = DISPLAY_VERSION_MINOR;
    callbacks_.display_open = DisplayOpen;
    callbacks_.display_preclose = DisplayNothing;
    callbacks_.display_close = DisplayNothing;
    callbacks_.display_presize = DisplayPresize;
    callbacks_.display_size = DisplaySize;
    callbacks_.display_sync = DisplayNothing;
    callbacks_.display_page = DisplayPage;
    callbacks_.display_update = DisplayUpdate;
    // With both null the library allocates and frees the raster itself, which is why a page has to
    // be copied out of it.
    callbacks_.display_memalloc = nullptr;
    callbacks_.display_memfree = nullptr;
    current = this;
}

RenderEngine::~RenderEngine() {
    // The library is ended while `current` still points here, for callbacks that arrive meanwhile.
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
    // Leaves no half-prepared instance: with the pointer null, Init and Run answer -100 and Delete
    // does nothing. The text ends at the colon because the code is returned beside it.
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
    // The pointers lead into `arguments`, whose first entry the library takes as the program's
    // name and doesn't interpret. The closing null isn't counted in the argument count.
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

int RenderEngine::Exit() {
    if (!instance_ || !initialised_) return 0;
    // Cleared before the call, so that neither a second Exit nor a later Delete ends the same
    // initialisation twice.
    initialised_ = false;
    return gsapi_exit(instance_);
}

// An initialised instance has to be ended before it is deleted. Calling this again is harmless,
// which the destructor relies on after RenderProcessMain has called it.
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
    engine.info_.image = nullptr;
    // A reason belongs to one size only; a later page without a raster must not be refused with an
    // old one.
    engine.refusal_.clear();
    // Multiplied in 64 bits: rows of 120000 bytes by 40000 rows are 4800000000 bytes, more than 32
    // bits hold. Negative values count as 0.
    const std::uint64_t bytes = static_cast<std::uint64_t>(raster < 0 ? 0 : raster) *
                                static_cast<std::uint64_t>(height < 0 ? 0 : height);
    if (bytes > engine.largestRaster_) {
        engine.refusal_ = "The page asks for " + std::to_string(width) + " x " +
                          std::to_string(height) + " pixels (" + Megabytes(bytes) +
                          "), more than the largest raster allowed (" +
                          Megabytes(engine.largestRaster_) + ")";
        // The refusal is kept for DisplayPage, which tells it to the viewer if the library shows
        // the page all the same.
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
    // Only the pointer is kept. It holds until the next DisplayPresize sets it to null.
    info.image = image;
    info.header = HeaderFromFormat(format, width, height);
    engine.sink_.Size(width, height, raster, format);
    return 0;
}

int RenderEngine::DisplayUpdate(void*, void*, int, int, int, int) {
    return 0;
}

int RenderEngine::DisplayPage(void*, void*, int, int) {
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
        // The raster belongs to the library: the copy is made now, its compression runs
        // beside the next page's rendering.
        std::unique_ptr<RawPage> page = engine.sink_.NewPage();
        const std::size_t bytes =
            static_cast<std::size_t>(info.raster) * static_cast<std::size_t>(info.header.biHeight);
        // A page from NewPage may be a used one; with pages of equal size its memory is then taken
        // over without a new allocation.
        page->bytes.resize(bytes);
        CopyRaster(page->bytes.data(), info.image, bytes);
        page->info = info;
        // The copied info still points at the library's raster. It must point at the copy, since
        // the sending thread reads it while the library draws the next page.
        page->info.image = page->bytes.data();
        engine.sink_.Page(number, std::move(page));
        return 0;
    } catch (const std::exception& error) {
        // No exception may pass through the library's C code, so one such as a failed allocation
        // becomes a refusal of this page.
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
        render::Msg::Output, std::string_view(text, static_cast<std::size_t>(len)));
    // Reports the whole text as taken; a smaller count would tell the library that the write fell
    // short.
    return len;
}

int RenderEngine::Error(void* caller, const char* text, int len) {
    if (len <= 0) return 0;
    static_cast<RenderEngine*>(caller)->sink_.Text(
        render::Msg::Error, std::string_view(text, static_cast<std::size_t>(len)));
    return len;
}

int RenderEngine::Poll(void*) {
    // Zero lets the library go on; this callback never stops a run.
    return 0;
}

namespace {

// The sink of the render process: messages go to the viewer in the order they arose; pages
// are compressed on a thread of their own while the library renders the next one.
class PipeSink : public RenderSink {
public:
    explicit PipeSink(int fd) : fd_(fd), sender_([this] { Send(); }) {}
    ~PipeSink() override {
        {
            // Send returns only when the queue is empty, so what was queued before closing is
            // still sent before the join ends.
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        changed_.notify_all();
        sender_.join();
    }

    void Text(render::Msg stream, std::string_view text) override {
        Queue(Item{stream, std::string(text), 0, nullptr});
    }
    void Input(int len) override {
        Queue(Item{render::Msg::Input, render::PayloadWriter().Int(len).Bytes(), 0, nullptr});
    }
    void Size(int width, int height, int raster, unsigned format) override {
        Queue(Item{render::Msg::Size,
                   render::PayloadWriter().Int(width).Int(height).Int(raster).Int(format).Bytes(),
                   0, nullptr});
    }
    void Page(int number, std::unique_ptr<RawPage> page) override {
        std::unique_lock lock(mutex_);
        // Two pages may wait; the library waits for the third.
        changed_.wait(lock, [this] { return pagesQueued_ < 2 || broken_; });
        // A page counts until it has been sent, the one being compressed included. With a third,
        // already copied, waiting above, at most three page buffers exist.
        ++pagesQueued_;
        items_.push_back(Item{render::Msg::Page, {}, number, std::move(page)});
        changed_.notify_all();
    }
    void Refused(int number, const std::string& why) override {
        Queue(Item{render::Msg::Refused, render::PayloadWriter().Int(number).Text(why).Bytes(), 0,
                   nullptr});
    }
    std::unique_ptr<RawPage> NewPage() override {
        std::lock_guard lock(mutex_);
        if (spare_.empty()) return std::make_unique<RawPage>();
        std::unique_ptr<RawPage> page = std::move(spare_.back());
        spare_.pop_back();
        return page;
    }

    // Sends `type` after everything queued before it.
    void Reply(render::Msg type, const std::string& payload) {
        Queue(Item{type, payload, 0, nullptr});
        std::unique_lock lock(mutex_);
        // An item leaves the queue only after it was sent, so when this returns the reply has been
        // written, and with it every page and text queued before.
        changed_.wait(lock, [this] { return items_.empty() || broken_; });
    }

private:
    struct Item {
        render::Msg type;
        std::string payload;
        int number;
        std::unique_ptr<RawPage> page;
    };

    void Queue(Item item) {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(item));
        changed_.notify_all();
    }

    void Send() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return !items_.empty() || closing_; });
            if (items_.empty()) return;
            // The reference stays good without the lock: adding at the end of a deque moves no
            // element, and only this thread removes any.
            Item& item = items_.front();
            lock.unlock();
            bool sent = true;
            if (item.page) {
                std::string payload = render::PayloadWriter().Int(item.number).Bytes();
                try {
                    CapturePage(item.page->info).Serialise(payload);
                    sent = render::SendMessage(fd_, render::Msg::Page, payload);
                } catch (const std::exception& error) {
                    // A page that can't be compressed is refused under its own number, so the
                    // viewer still hears of it.
                    sent = render::SendMessage(
                        fd_, render::Msg::Refused,
                        render::PayloadWriter().Int(item.number).Text(error.what()).Bytes());
                }
            } else {
                sent = render::SendMessage(fd_, item.type, item.payload);
            }
            lock.lock();
            if (!sent) broken_ = true;
            if (items_.front().page) {
                --pagesQueued_;
                spare_.push_back(std::move(items_.front().page));
            }
            items_.pop_front();
            changed_.notify_all();
            // Leaves at once without destructors, as the library may be in the middle of a page on
            // the other thread.
            if (broken_) _exit(1);  // the viewer is gone: nobody wants the rest
        }
    }

    int fd_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Item> items_;
    std::vector<std::unique_ptr<RawPage>> spare_;
    int pagesQueued_ = 0;
    bool closing_ = false;
    bool broken_ = false;
    // Declared last, so that the mutex, the queue and the flags exist before the thread starts to
    // use them.
    std::thread sender_;
};

std::uint64_t Number(const std::vector<std::string>& args, const std::string& name,
                     std::uint64_t fallback) {
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] != name) continue;
        std::uint64_t value = 0;
        const std::string& text = args[i + 1];
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The whole value must be a number: "512" counts, "512M" and "-1" don't, and the search
        // goes on to a later option of that name or ends in the fallback.
        if (error == std::errc() && end == text.data() + text.size()) return value;
    }
    return fallback;
}

std::string Text(const std::vector<std::string>& args, const std::string& name) {
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == name) return args[i + 1];
    return {};
}

}  // namespace

int RenderProcessMain(const std::vector<std::string>& args) {
    // Ends with the viewer, whatever the document does.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the viewer ended before the call above, its death signal will never come; being a child
    // of process 1 shows this.
    if (getppid() == 1) return 1;
    // Writing to a closed pipe then fails with an error the sink can act on, where the signal
    // would kill the process.
    std::signal(SIGPIPE, SIG_IGN);
    // The messages keep standard output for themselves; whatever else the library or a
    // runtime prints goes to standard error.
    const int events = dup(STDOUT_FILENO);
    if (events < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return 1;
    // Programs the library starts must not inherit the message pipe: they could write into it or
    // hold it open.
    fcntl(events, F_SETFD, FD_CLOEXEC);

#if !defined(__SANITIZE_ADDRESS__)
    // The address-space limit; an address sanitizer reserves far more than any limit allows.
    if (const std::uint64_t memory = Number(args, "--memory", 0); memory > 0) {
        // Set before the library is created, so its allocations fall under the limit too. Without
        // the option, or with 0, there is none.
        const rlimit limit{memory, memory};
        setrlimit(RLIMIT_AS, &limit);
    }
#endif
    const std::string directory = Text(args, "--temp");
    if (!directory.empty()) {
        // The folder the library writes its scratch files to and the only one a document in
        // safe mode may write in: empty, and the viewer's alone.
        setenv("TMPDIR", directory.c_str(), 1);
        setenv("TEMP", directory.c_str(), 1);
        setenv("TMP", directory.c_str(), 1);
    }

    // Made before the engine and so destroyed after it: the engine's callbacks use the sink.
    // Without "--raster" the limit is the largest number, which no page exceeds.
    PipeSink sink(events);
    RenderEngine engine(sink, Number(args, "--raster", UINT64_MAX));
    std::string failure;
    const int created = engine.Create(failure);
    // A failed creation is reported too, and the process goes on answering: Init and Run then give
    // -100.
    sink.Reply(render::Msg::Created, render::PayloadWriter().Int(created).Text(failure).Bytes());
    render::Message request;
    // Requests are taken one by one, each answered before the next is read. The loop ends when no
    // further message can be received.
    while (render::ReceiveMessage(STDIN_FILENO, request)) {
        render::PayloadReader in(request.payload);
        switch (request.type) {
            case render::Msg::Init: {
                std::vector<std::string> arguments;
                // The payload gives the count first, then that many texts; zero or less means no
                // arguments.
                for (std::int64_t n = in.Int(); n > 0; --n) arguments.push_back(in.Text());
                const int code = engine.Init(arguments);
                sink.Reply(render::Msg::Inited, render::PayloadWriter().Int(code).Bytes());
                break;
            }
            case render::Msg::Run: {
                const std::string file = in.Text();
                std::error_code error;
                // Relative names in the document are then looked up from its own folder. The error
                // is ignored: with a bare file name the parent path is empty and the folder stays
                // as it was.
                std::filesystem::current_path(std::filesystem::path(file).parent_path(), error);
                int exitCode = 0;
                const int code = engine.Run(file, exitCode);
                // Sent after all the run has queued, so the viewer has its pages and texts before
                // it learns that the run is over.
                sink.Reply(render::Msg::Ran,
                           render::PayloadWriter().Int(code).Int(exitCode).Bytes());
                break;
            }
            case render::Msg::Exit: {
                const int code = engine.Exit();
                sink.Reply(render::Msg::Exited, render::PayloadWriter().Int(code).Bytes());
                break;
            }
            default:
                return 1;
        }
    }
    engine.Delete();
    return 0;
}

}  // namespace vellumor
