/*
 * Drives an interpreter in a separate render process and keeps the pages it sends back,
 * compressed, for display. A rendering goes through CreateInstance, InitInterpreter, RunFile and
 * ExitInterpreter, then DeleteInstance or LeaveInstance. The first four send or expect a message
 * and sit in Await, which hands output, sizes and pages to Dispatch until the matching answer
 * comes. Pages go to the cache when there is one and otherwise, in sequence, to the page list; the
 * display methods read from the same place. state_.libraryCalls bars a second call during a wait,
 * and state_.stopRequested turns the end of the process from an error into a quiet return.
 */
#include "vellumor/ghostscript.h"

#include "common/render/gs_api.h"
#include "common/render/interpreter_args.h"
#include "common/render/page_store.h"
#include "common/render/render_program.h"
#include "platform/io_error.h"
#include "platform/system_error.h"
#include "vellumor/page_cache.h"
#include "vellumor/page_turn.h"
#include "vellumor/render_pool.h"
#include "vellumor/unpacked_file.h"
#include "vellumor/viewer_settings.h"

#include <unistd.h>

#include <QTransform>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <system_error>

namespace vellumor {

namespace {

// Marks a wait for the render process; the component cannot be entered again from an event
// raised inside it.
class LibraryCall {
public:
    // Throws before counting, and a constructor that throws gets no destructor call, so a refused
    // entry leaves the count as it was.
    explicit LibraryCall(int& calls) : calls_(calls) {
        if (calls_ > 0) throw std::runtime_error("The interpreter is busy with a rendering");
        ++calls_;
    }
    ~LibraryCall() { --calls_; }
    LibraryCall(const LibraryCall&) = delete;
    LibraryCall& operator=(const LibraryCall&) = delete;

private:
    int& calls_;
};

std::string& DefaultProgram() {
    static std::string program;
    return program;
}

}  // namespace

TGhostScript::TGhostScript(int screenDepth) : screenDepth_(screenDepth) {}

TGhostScript::~TGhostScript() {
    // The index's thread posts to this component: it ends first.
    JoinIndexing();
}

std::string TGhostScript::RendererProgram() {
    return DefaultProgram().empty() ? common::render::RenderProcessProgram() : DefaultProgram();
}

// The name is shared by all components of this program and is read at the next CreateInstance. An
// empty name brings back the default of RendererProgram.
void TGhostScript::SetRendererProgram(const std::string& program) {
    DefaultProgram() = program;
}

void TGhostScript::SetPageBudget(std::size_t bytes) {
    pageBudget_ = bytes;
    state_.pageList.SetMemoryBudget(bytes);
}

void TGhostScript::Message(const std::string& text) const {
    if (onMessage_) {
        onMessage_(text);
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
    }
}

// Leaves process_ null, so a caller whose Await did not return true must not use it again.
void TGhostScript::EndProcess() {
    process_.reset();
    active_ = false;
    initialised_ = false;
}

// Starts the render process and waits for its report on the new instance. A stop during the wait
// returns without an error and leaves the component inactive; a nonzero code ends the process and
// throws.
void TGhostScript::CreateInstance() {
    // Done before the guard below is taken, because DeleteInstance takes its own and would throw
    // on finding one held.
    if (active_) DeleteInstance();
    LibraryCall call(state_.libraryCalls);
    // A stop belongs to one instance. Left set, it would make a later crash of the process look
    // like a wanted stop.
    state_.stopRequested = false;
    process_ = std::make_unique<common::render::RenderProcess>(RendererProgram(), limits_);
    active_ = true;
    common::render::Message answer;
    if (!Await(common::render::Msg::Created, answer)) return;
    common::render::PayloadReader in(answer.payload);
    const int code = static_cast<int>(in.Int());
    const std::string failure = in.Text();
    // The revision follows only in some answers. The fields have no names, so they must be read in
    // the order they are written.
    if (!in.Rest().empty()) {
        revision_.product = in.Text();
        revision_.copyright = in.Text();
        revision_.revision = static_cast<long>(in.Int());
        revision_.revisionDate = static_cast<long>(in.Int());
    }
    if (code != 0) {
        EndProcess();
        throw std::runtime_error(failure + std::to_string(code));
    }
}

std::vector<std::string> TGhostScript::InterpreterArguments() const {
    common::render::RenderSettings settings;
    settings.resolution = resolution_;
    settings.screenDepth = screenDepth_;
    settings.antialias = antialias_;
    return common::render::InterpreterArguments(RendererProgram(), settings);
}

// Needs an active instance. After a stop there is none, and the call returns quietly so that the
// caller's sequence can run on to its end.
void TGhostScript::InitInterpreter() {
    if (!active_) {
        if (state_.stopRequested) return;
        throw std::runtime_error("ERROR: init_args: no interpreter instance");
    }
    LibraryCall call(state_.libraryCalls);
    const std::vector<std::string> arguments = InterpreterArguments();
    common::render::PayloadWriter out;
    // The number of arguments goes first, so that the receiver knows where the texts end and the
    // reduce factor begins.
    out.Int(static_cast<std::int64_t>(arguments.size()));
    for (const std::string& argument : arguments) out.Text(argument);
    common::render::RenderSettings settings;
    settings.resolution = resolution_;
    settings.screenDepth = screenDepth_;
    settings.antialias = antialias_;
    out.Int(common::render::ReduceFactor(settings));
    // Remembered apart from resolution_, which may be changed while pages still arrive; TakePage
    // notes this value for each of them.
    renderedDpi_ = resolution_;
    initialised_ = true;  // even a failed initialisation is ended with gsapi_exit
    process_->Send(common::render::Msg::Init, out.Bytes());
    common::render::Message answer;
    if (!Await(common::render::Msg::Inited, answer)) return;
    const int code = static_cast<int>(common::render::PayloadReader(answer.payload).Int());
    if (code < 0) throw std::runtime_error("ERROR: init_args: " + std::to_string(code));
}

// Renders a document and returns when the interpreter is through with it; the pages arrive during
// the wait. False means a stop or a nonzero exit code, and Stopped tells the two apart. Bad file
// names and folders throw.
bool TGhostScript::RunFile(const std::string& fileName, bool clear) {
    namespace fs = std::filesystem;
    // Checked ahead of the guard further down, which would refuse the call only after ClearPages
    // had emptied the list.
    if (state_.libraryCalls > 0)
        throw std::runtime_error("The interpreter is busy with a rendering");
    // A run that follows ReplacePages must not clear, as ClearPages would also end the replacing.
    if (clear) ClearPages();
    std::error_code error;
    const fs::path path = fileName.empty() ? fs::path() : fs::absolute(fs::path(fileName), error);
    if (fileName.empty() || error || !fs::exists(path, error) || fs::is_directory(path, error))
        throw std::runtime_error("File " + fileName + " does not exist.");
    // The render process makes the document's folder its current one; this process keeps its
    // own. A folder that cannot be entered is reported as changing into it would.
    const fs::path directory = path.parent_path();
    if (access(directory.c_str(), X_OK) != 0) {
        // Saved at once, since building the texts below may change errno.
        const int reason = errno;
        throw platform::InOutError(
            reason, directory.string(),
            "Cannot change to the directory " + directory.string() + ": " +
                platform::SystemErrorText(reason, platform::Language::English));
    }
    if (!active_) {
        if (state_.stopRequested) return false;
        throw std::runtime_error("The interpreter has not been started");
    }
    // The full name, not the bare one: the library looks a bare name up in its own library
    // folders first, so a document called gs_init.ps or Fontmap would not be the one run.
    const std::string name = path.lexically_normal().string();
    LibraryCall call(state_.libraryCalls);
    process_->Send(common::render::Msg::Run, common::render::PayloadWriter().Text(name).Bytes());
    common::render::Message answer;
    if (!Await(common::render::Msg::Ran, answer)) return false;
    common::render::PayloadReader in(answer.payload);
    in.Int();  // the function's own result says no more than the exit code
    const int exitCode = static_cast<int>(in.Int());
    // The new run may be shorter than the old one: with 10 old pages and 7 new ones, pages 8 to 10
    // are dropped here. A stopped run returned above and keeps them.
    if (state_.replacing) {
        state_.pageList.Truncate(static_cast<std::size_t>(state_.pagesDone));
        state_.replacing = false;
    }
    return exitCode == 0;
}

// Ends the interpreter but not its process. exited_ becomes true only when the process confirms
// it, and then DeleteInstance may kill the process and LeaveInstance may abandon it.
void TGhostScript::ExitInterpreter() {
    if (!active_ || !initialised_) return;
    LibraryCall call(state_.libraryCalls);
    // Cleared before the request, so that a second call does nothing even if this one fails.
    initialised_ = false;
    process_->Send(common::render::Msg::Exit, {});
    common::render::Message answer;
    exited_ = Await(common::render::Msg::Exited, answer);
}

void TGhostScript::DeleteInstance() {
    if (!active_) return;
    LibraryCall call(state_.libraryCalls);
    // An error while ending the process is dropped, so that the lines below still reset the
    // component for a new start.
    try {
        if (exited_) {
            // The interpreter has ended: nothing of the process is left to keep, and waiting
            // for it to wind down would only add to every rendering.
            process_->Kill();
        } else {
            // The render process deletes its instance when the requests end, then ends itself.
            process_->Finish(2000);
        }
    } catch (...) {
    }
    exited_ = false;
    EndProcess();
}

// Lets go of the process without the kill or the wait of DeleteInstance. That is allowed only once
// the interpreter has confirmed its exit; otherwise DeleteInstance does the work, called before a
// guard is taken here.
void TGhostScript::LeaveInstance() {
    if (!active_ || !exited_) {
        DeleteInstance();
        return;
    }
    LibraryCall call(state_.libraryCalls);
    process_->Abandon();
    exited_ = false;
    EndProcess();
}

// Handles messages until one of the expected type comes and leaves that one in `answer`. Returns
// false after a requested stop and throws when the process ends by itself or a handler fails. In
// both of these cases the process has been released.
bool TGhostScript::Await(common::render::Msg expected, common::render::Message& answer) {
    for (;;) {
        common::render::RenderProcess::Wait got = common::render::RenderProcess::Wait::Ended;
        try {
            got = process_->Next(answer, onWaiting_);
        } catch (...) {
            process_->Kill();
            EndProcess();
            throw;
        }
        if (got == common::render::RenderProcess::Wait::Ended) {
            // Read first, because EndProcess destroys the object that knows the ending.
            const std::string ending = process_->Ending();
            EndProcess();
            if (state_.stopRequested) return false;
            throw std::runtime_error("The interpreter ended unexpectedly (" + ending + ")");
        }
        if (answer.type == expected) return true;
        try {
            Dispatch(answer);
        } catch (...) {
            // A handler failed: the rendering ends here, its error reaches the caller.
            process_->Kill();
            EndProcess();
            throw;
        }
        // The handler's StopRendering has killed the process but left the object, which is
        // released here.
        if (state_.stopRequested) {  // a handler stopped the rendering
            EndProcess();
            return false;
        }
    }
}

// Handles one message that is not the awaited answer. An exception from here or from a handler
// makes Await kill the process, so a broken sequence of messages ends the rendering.
void TGhostScript::Dispatch(const common::render::Message& message) {
    State& unit = state_;
    common::render::PayloadReader in(message.payload);
    switch (message.type) {
        case common::render::Msg::Output:
            OutputCallback(this, message.payload.data(), static_cast<int>(message.payload.size()));
            break;
        case common::render::Msg::Error:
            ErrorCallback(this, message.payload.data(), static_cast<int>(message.payload.size()));
            break;
        case common::render::Msg::Input:
            if (unit.onInput) {
                std::string text;
                unit.onInput(text, static_cast<int>(in.Int()));
            }
            break;
        case common::render::Msg::Size: {
            common::render::DisplayInfo& info = unit.displayInfo;
            const int width = static_cast<int>(in.Int());
            const int height = static_cast<int>(in.Int());
            info.raster = static_cast<std::int32_t>(in.Int());
            info.format = static_cast<std::uint32_t>(in.Int());
            info.image = nullptr;  // the raster stays in the render process
            info.header = common::render::HeaderFromFormat(info.format, width, height);
            break;
        }
        case common::render::Msg::Page:
        case common::render::Msg::Refused: {
            const int number = static_cast<int>(in.Int());
            // A page may come again or follow directly on the last one. With 3 pages done, 1 to 4
            // are accepted and 5 throws, as it would leave a gap in the list.
            if (number < 1 || number > unit.pagesDone + 1)
                throw std::runtime_error("The render process skipped a page");
            if (message.type == common::render::Msg::Page)
                TakePage(number, common::render::CompressedPage::Deserialise(in.Rest()));
            else
                TakeRefusal(number, in.Text());
            // Called after the page is stored, so the handler can already show it.
            if (unit.onPageGenerated) unit.onPageGenerated(number);
            break;
        }
        default:
            throw std::runtime_error("The render process sent an unknown message");
    }
}

void TGhostScript::TakePage(int number, common::render::CompressedPage page) {
    // A page refused in an earlier run may succeed in this one, and its old reason must go.
    state_.refusals.erase(number);
    state_.pageDpi[number] = renderedDpi_;
    if (cache_) {
        cache_->Put(number, std::move(page));
    } else {
        // Only pages kept in the list move pagesDone on; the cache path leaves it alone.
        state_.pagesDone = number;
        state_.pageList.Put(static_cast<std::size_t>(number - 1), std::move(page));
    }
}

void TGhostScript::TakeRefusal(int number, const std::string& reason) {
    // A refused raster names the setting that refused it, so that the user can change it.
    const std::string why = NameTheLimit(reason);
    // An empty entry keeps the numbers of the pages after it.
    state_.refusals[number] = why;
    std::string text = "Page " + std::to_string(number) + " is not shown: " + why + ".\n";
    // Goes the way of the interpreter's own error text, so the same handler sees it.
    ErrorCallback(this, text.data(), static_cast<int>(text.size()));
    if (cache_) {
        cache_->Put(number, common::render::CompressedPage());
    } else {
        state_.pagesDone = number;
        state_.pageList.Put(static_cast<std::size_t>(number - 1), common::render::CompressedPage());
    }
}

// active_ is set by the two methods called, not here, so it stays false when the start fails.
void TGhostScript::SetActive(bool value) {
    if (value == active_) return;
    if (active_)
        DeleteInstance();
    else
        CreateInstance();
}

// Takes effect with the next InitInterpreter; pages already held keep the resolution noted for
// them. Zero is refused like a negative value, and the old one stays.
void TGhostScript::SetResolution(int value) {
    if (value == resolution_) return;
    if (value > 0) {
        resolution_ = value;
        RefreshSpare();
        return;
    }
    Message("The resolution cannot be negative");
}

// Makes page n current and puts its upright picture into viewBitmap_, which must be set. The cache
// path calls the resize handler after the picture is in place, the list path before.
void TGhostScript::ShowPage(int n) {
    currentPage_ = n;
    if (cache_) {
        // Page by page: a page not held is rendered now, and shown when it is there; the
        // picture shown so far stays meanwhile.
        cache_->Pin(n);
        WantAround(n);
        const common::render::CompressedPage* page = cache_->Find(n);
        if (!page) return;
        // A refused page is held as an empty entry, told by its height, and shows as a null
        // picture.
        QImage image = page->Layout().height > 0 ? page->Expand() : QImage();
        *viewBitmap_ = Upright(n, std::move(image));
        if (onResizePage_) onResizePage_(*this);
        SpareAgain();
        return;
    }
    const std::size_t at = static_cast<std::size_t>(n - 1);
    // The handler sizes the picture before it is copied: its turn and resolution first.
    if (n >= 1 && at < state_.pageList.Count())
        shownTurns_ =
            TurnsOf(n, state_.pageList.Layout(at).width, state_.pageList.Layout(at).height);
    // Old and new pages can stand side by side during a replacement, perhaps one at 100 dpi and
    // the next at 150, so the resolution is looked up for each page.
    const auto dpi = state_.pageDpi.find(n);
    shownDpi_ = dpi != state_.pageDpi.end() ? dpi->second : renderedDpi_;
    if (onResizePage_) onResizePage_(*this);
    *viewBitmap_ = Upright(n, GetPage(n));
    if (!viewBitmap_->isNull()) SpareAgain();
}

// Adds the document's own turn, known only with an index, to the user's. An own turn of 1 and a
// user's of 1 make 2, which Upright applies as 180 degrees. Width and height are those of the
// unturned page.
int TGhostScript::TurnsOf(int n, int width, int height) const {
    const int own = index_ ? UprightTurns(*index_, n, width, height) : 0;
    return NormalTurns(own + userTurns_);
}

// Besides turning the picture, sets shownDpi_ and shownTurns_ for page n, also when the picture is
// null; the page's width and height are worked out from those turns.
QImage TGhostScript::Upright(int n, QImage image) {
    const auto dpi = state_.pageDpi.find(n);
    shownDpi_ = dpi != state_.pageDpi.end() ? dpi->second : renderedDpi_;
    shownTurns_ = TurnsOf(n, image.width(), image.height());
    if (image.isNull()) return image;
    if (shownTurns_ != 0) image = image.transformed(QTransform().rotate(90.0 * shownTurns_));
    // The picture carries its resolution, so that its size on paper can be told from it.
    const int perMetre = static_cast<int>(std::lround(shownDpi_ / 0.0254));
    image.setDotsPerMeterX(perMetre);
    image.setDotsPerMeterY(perMetre);
    return image;
}

void TGhostScript::SetUserTurns(int quarterTurns) {
    // Brought to the normal form before the comparison, so that a full extra turn counts as no
    // change.
    quarterTurns = NormalTurns(quarterTurns);
    if (quarterTurns == userTurns_) return;
    userTurns_ = quarterTurns;
    // The picture shown is turned again; nothing is rendered or asked for (a page not there
    // yet is turned when it comes).
    const int n = currentPage_;
    if (!viewBitmap_ || n < 1 || n > PageCount()) return;
    if (cache_) {
        const common::render::CompressedPage* page = cache_->Find(n);
        if (!page) return;
        *viewBitmap_ = Upright(n, page->Layout().height > 0 ? page->Expand() : QImage());
        if (onResizePage_) onResizePage_(*this);
    } else if (n <= state_.pagesDone || state_.replacing) {
        // ShowPage does it all again from the held page: it works out the new turn, calls the
        // resize handler and copies the picture.
        ShowPage(n);
    }
}

// ShowPage writes through viewBitmap_ unasked, so this and the other page moves test it first.
void TGhostScript::FirstPage() {
    if (viewBitmap_ && PageCount() > 0) ShowPage(1);
}

void TGhostScript::NextPage() {
    if (viewBitmap_ && currentPage_ < PageCount()) ShowPage(currentPage_ + 1);
}

void TGhostScript::PrevPage() {
    if (viewBitmap_ && currentPage_ > 1) ShowPage(currentPage_ - 1);
}

// Shows page n at once when it is there and not already current; numbers out of range are ignored.
// While a rendering in sequence runs, a page beyond those held is noted instead.
void TGhostScript::GotoPage(int n) {
    if (viewBitmap_ && !cache_ && Busy() && n > PageCount()) {
        // In sequence: the page is shown when the rendering reaches it.
        awaited_ = n;
        // With 12 pages there and page 40 asked for, the progress stands at 12 of 40.
        progressDone_ = PageCount();
        progressAsked_ = n;
        Progressed();
        return;
    }
    if (viewBitmap_ && PageCount() > 0 && n != currentPage_ && n >= 1 && n <= PageCount())
        ShowPage(n);
}

// Empties the list and what is noted about its pages, and leaves no page current. A cache is not
// touched.
void TGhostScript::ClearPages() {
    state_.pageList.Clear();
    state_.refusals.clear();
    state_.pageDpi.clear();
    state_.pagesDone = 0;
    state_.replacing = false;
    currentPage_ = 0;
}

// Prepares a new run over the pages held. They stay visible until new ones overwrite them: when
// the new run has reached page 3, page 8 still gives its old picture. Page numbers start from 1
// again, and RunFile cuts off what is left over.
void TGhostScript::ReplacePages() {
    state_.pagesDone = 0;
    state_.replacing = true;
}

// The page as rendered, without any turn. The result is a null picture when the number is out of
// range, the page is not there yet or it was refused.
QImage TGhostScript::GetPage(int n) const {
    if (cache_) {
        const common::render::CompressedPage* page =
            n >= 1 && n <= PageCount() ? cache_->Find(n) : nullptr;
        return page && page->Layout().height > 0 ? page->Expand() : QImage();
    }
    const bool delivered = n <= state_.pagesDone || state_.replacing;
    if (n < 1 || !delivered || n > PageCount()) return {};
    return state_.pageList.Image(static_cast<std::size_t>(n - 1));
}

// An empty text means that the page was not refused.
std::string TGhostScript::PageRefusal(int n) const {
    const auto found = state_.refusals.find(n);
    return found == state_.refusals.end() ? std::string() : found->second;
}

// With a cache this is the full number of pages in the index, rendered or not, so index_ must be
// set whenever cache_ is. Without one it grows as pages arrive.
int TGhostScript::PageCount() const {
    if (cache_) return static_cast<int>(index_->pages.size());
    return static_cast<int>(state_.pageList.Count());
}

int TGhostScript::PagesDone() const {
    return state_.pagesDone;
}

int TGhostScript::PageWidth() const {
    if (currentPage_ < 1 || currentPage_ > PageCount()) return 0;
    // Until the current page is in the cache, the picture is still that of an earlier page, so its
    // size must not be given.
    if (cache_) return cache_->Has(currentPage_) ? viewBitmap_->width() : 0;
    const auto& layout = state_.pageList.Layout(static_cast<std::size_t>(currentPage_ - 1));
    // An odd number of quarter turns swaps the sides: a page of 600 by 800 turned once is 800
    // wide, and PageHeight gives 600.
    return shownTurns_ % 2 == 0 ? layout.width : layout.height;
}

int TGhostScript::PageHeight() const {
    if (currentPage_ < 1 || currentPage_ > PageCount()) return 0;
    if (cache_) return cache_->Has(currentPage_) ? viewBitmap_->height() : 0;
    const auto& layout = state_.pageList.Layout(static_cast<std::size_t>(currentPage_ - 1));
    return shownTurns_ % 2 == 0 ? layout.height : layout.width;
}

const common::render::DisplayInfo& TGhostScript::CurrentDisplayInfo() const {
    return state_.displayInfo;
}

std::size_t TGhostScript::HeldBytes() const {
    return state_.pageList.HeldBytes();
}

std::size_t TGhostScript::MemoryBytes() const {
    return state_.pageList.MemoryBytes();
}

std::size_t TGhostScript::RawBytes() const {
    return state_.pageList.RawBytes();
}

// True also inside handlers called during a wait, where methods that take the guard would throw.
bool TGhostScript::InLibrary() const {
    return state_.libraryCalls > 0;
}

// Takes no guard, so a handler can call it in the middle of a wait. It kills the process but keeps
// process_, because an Await further up the stack still uses it and releases it.
void TGhostScript::StopRendering() {
    if (!process_) return;
    // Set before the kill, so that Await takes the end of the process for a stop and not for a
    // crash.
    state_.stopRequested = true;
    process_->Kill();
}

bool TGhostScript::Stopped() const {
    return state_.stopRequested;
}

TgsStdioEvent TGhostScript::OnInput() const {
    return state_.onInput;
}
void TGhostScript::SetOnInput(TgsStdioEvent handler) {
    state_.onInput = std::move(handler);
}
TgsStdioEvent TGhostScript::OnOutput() const {
    return state_.onOutput;
}
void TGhostScript::SetOnOutput(TgsStdioEvent handler) {
    state_.onOutput = std::move(handler);
}
TgsStdioEvent TGhostScript::OnError() const {
    return state_.onError;
}
void TGhostScript::SetOnError(TgsStdioEvent handler) {
    state_.onError = std::move(handler);
}
TgsPageGeneratedEvent TGhostScript::OnPageGenerated() const {
    return state_.onPageGenerated;
}
void TGhostScript::SetOnPageGenerated(TgsPageGeneratedEvent handler) {
    state_.onPageGenerated = std::move(handler);
}

int TGhostScript::InputCallback(void* handle, char*, int len) {
    State& state = static_cast<TGhostScript*>(handle)->state_;
    if (state.onInput) {
        std::string text;
        state.onInput(text, len);
    }
    return 0;
}

// `handle` is the component itself. A negative length is taken as 0 for the text, and the result
// is never more than the length given.
int TGhostScript::OutputCallback(void* handle, const char* text, int len) {
    State& state = static_cast<TGhostScript*>(handle)->state_;
    std::string value(text, static_cast<std::size_t>(len < 0 ? 0 : len));
    if (state.onOutput) state.onOutput(value, len);
    return static_cast<int>(
        std::min<std::size_t>(value.size(), static_cast<std::size_t>(len < 0 ? 0 : len)));
}

int TGhostScript::ErrorCallback(void* handle, const char* text, int len) {
    State& state = static_cast<TGhostScript*>(handle)->state_;
    std::string value(text, static_cast<std::size_t>(len < 0 ? 0 : len));
    if (state.onError) state.onError(value, len);
    return len;
}

int TGhostScript::PollCallback(void*) {
    return 0;
}

}  // namespace vellumor
