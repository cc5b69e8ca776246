#include "vellumor/ghostscript.h"

#include "common/render/gs_api.h"
#include "common/render/interpreter_args.h"
#include "common/render/page_store.h"
#include "platform/io_error.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <system_error>

namespace vellumor {

namespace {

// One per process: the events and the pages are the unit's, not a component's.
struct UnitState {
    TgsStdioEvent onInput;
    TgsStdioEvent onOutput;
    TgsStdioEvent onError;
    TgsPageGeneratedEvent onPageGenerated;
    common::render::PageStore pageList;
    std::map<int, std::string> refusals;  // page number: why it was not taken
    int pagesDone = 0;
    bool replacing = false;
    common::render::DisplayInfo displayInfo;
    int libraryCalls = 0;
    bool stopRequested = false;
    common::render::RenderProcess* process = nullptr;  // of the running cycle
    std::string program;
};

UnitState& Unit() {
    static UnitState state;
    return state;
}

// Marks a wait for the render process; the component cannot be entered again from an event
// raised inside it.
class LibraryCall {
public:
    LibraryCall() {
        if (Unit().libraryCalls > 0)
            throw std::runtime_error("The interpreter is busy with a rendering");
        ++Unit().libraryCalls;
    }
    ~LibraryCall() { --Unit().libraryCalls; }
    LibraryCall(const LibraryCall&) = delete;
    LibraryCall& operator=(const LibraryCall&) = delete;
};

std::string ProgramPath() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("vellumor") : path.string();
}

}  // namespace

TGhostScript::TGhostScript(int screenDepth) : screenDepth_(screenDepth) {
    gsapi_revision_t revision{};
    if (gsapi_revision(&revision, sizeof revision) != 0)
        throw std::runtime_error("Impossible to get GhostScript revision");
    revision_.product = revision.product ? revision.product : "";
    revision_.copyright = revision.copyright ? revision.copyright : "";
    revision_.revision = revision.revision;
    revision_.revisionDate = revision.revisiondate;
}

TGhostScript::~TGhostScript() {
    if (Unit().process == process_.get()) Unit().process = nullptr;
}

std::string TGhostScript::RendererProgram() {
    return Unit().program.empty() ? ProgramPath() : Unit().program;
}

void TGhostScript::SetRendererProgram(const std::string& program) {
    Unit().program = program;
}

void TGhostScript::SetPageBudget(std::size_t bytes) {
    Unit().pageList.SetMemoryBudget(bytes);
}

void TGhostScript::Message(const std::string& text) const {
    if (onMessage_) {
        onMessage_(text);
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
    }
}

void TGhostScript::EndProcess() {
    if (Unit().process == process_.get()) Unit().process = nullptr;
    process_.reset();
    active_ = false;
    initialised_ = false;
}

void TGhostScript::CreateInstance() {
    if (active_) DeleteInstance();
    LibraryCall call;
    Unit().stopRequested = false;
    process_ = std::make_unique<common::render::RenderProcess>(RendererProgram(), limits_);
    Unit().process = process_.get();
    active_ = true;
    common::render::Message answer;
    if (!Await(common::render::Msg::Created, answer)) return;
    common::render::PayloadReader in(answer.payload);
    const int code = static_cast<int>(in.Int());
    const std::string failure = in.Text();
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

void TGhostScript::InitInterpreter() {
    if (!active_) {
        if (Unit().stopRequested) return;
        throw std::runtime_error("ERROR: init_args: no interpreter instance");
    }
    LibraryCall call;
    const std::vector<std::string> arguments = InterpreterArguments();
    common::render::PayloadWriter out;
    out.Int(static_cast<std::int64_t>(arguments.size()));
    for (const std::string& argument : arguments) out.Text(argument);
    initialised_ = true;  // even a failed initialisation is ended with gsapi_exit
    process_->Send(common::render::Msg::Init, out.Bytes());
    common::render::Message answer;
    if (!Await(common::render::Msg::Inited, answer)) return;
    const int code = static_cast<int>(common::render::PayloadReader(answer.payload).Int());
    if (code < 0) throw std::runtime_error("ERROR: init_args: " + std::to_string(code));
}

bool TGhostScript::RunFile(const std::string& fileName, bool clear) {
    namespace fs = std::filesystem;
    if (Unit().libraryCalls > 0)
        throw std::runtime_error("The interpreter is busy with a rendering");
    if (clear) ClearPages();
    std::error_code error;
    const fs::path path = fileName.empty() ? fs::path() : fs::absolute(fs::path(fileName), error);
    if (fileName.empty() || error || !fs::exists(path, error) || fs::is_directory(path, error))
        throw std::runtime_error("File " + fileName + " does not exist.");
    const fs::path directory = path.parent_path();
    fs::current_path(directory, error);
    if (error)
        throw platform::InOutError(
            error.value(), directory.string(),
            "Cannot change to the directory " + directory.string() + ": " + error.message());
    if (!active_) {
        if (Unit().stopRequested) return false;
        throw std::runtime_error("The interpreter has not been started");
    }
    // The full name, not the bare one: the library looks a bare name up in its own library
    // folders first, so a document called gs_init.ps or Fontmap would not be the one run.
    const std::string name = path.lexically_normal().string();
    LibraryCall call;
    process_->Send(common::render::Msg::Run, common::render::PayloadWriter().Text(name).Bytes());
    common::render::Message answer;
    if (!Await(common::render::Msg::Ran, answer)) return false;
    common::render::PayloadReader in(answer.payload);
    in.Int();  // the function's own result says no more than the exit code
    const int exitCode = static_cast<int>(in.Int());
    if (Unit().replacing) {
        Unit().pageList.Truncate(static_cast<std::size_t>(Unit().pagesDone));
        Unit().replacing = false;
    }
    return exitCode == 0;
}

void TGhostScript::ExitInterpreter() {
    if (!active_ || !initialised_) return;
    LibraryCall call;
    initialised_ = false;
    process_->Send(common::render::Msg::Exit, {});
    common::render::Message answer;
    Await(common::render::Msg::Exited, answer);
}

void TGhostScript::DeleteInstance() {
    if (!active_) return;
    LibraryCall call;
    try {
        // The render process deletes its instance when the requests end, then ends itself.
        process_->Finish(2000);
    } catch (...) {
    }
    EndProcess();
}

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
            const std::string ending = process_->Ending();
            EndProcess();
            if (Unit().stopRequested) return false;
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
        if (Unit().stopRequested) {  // a handler stopped the rendering
            EndProcess();
            return false;
        }
    }
}

void TGhostScript::Dispatch(const common::render::Message& message) {
    UnitState& unit = Unit();
    common::render::PayloadReader in(message.payload);
    switch (message.type) {
        case common::render::Msg::Output:
            OutputCallback(nullptr, message.payload.data(),
                           static_cast<int>(message.payload.size()));
            break;
        case common::render::Msg::Error:
            ErrorCallback(nullptr, message.payload.data(),
                          static_cast<int>(message.payload.size()));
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
            if (number < 1 || number > unit.pagesDone + 1)
                throw std::runtime_error("The render process skipped a page");
            common::render::CompressedPage page;
            if (message.type == common::render::Msg::Page) {
                page = common::render::CompressedPage::Deserialise(in.Rest());
                unit.refusals.erase(number);
            } else {
                // An empty entry keeps the numbers of the pages after it.
                const std::string why = in.Text();
                unit.refusals[number] = why;
                std::string text =
                    "Page " + std::to_string(number) + " is not shown: " + why + ".\n";
                ErrorCallback(nullptr, text.data(), static_cast<int>(text.size()));
            }
            unit.pagesDone = number;
            unit.pageList.Put(static_cast<std::size_t>(number - 1), std::move(page));
            if (unit.onPageGenerated) unit.onPageGenerated(number);
            break;
        }
        default:
            throw std::runtime_error("The render process sent an unknown message");
    }
}

void TGhostScript::SetActive(bool value) {
    if (value == active_) return;
    if (active_)
        DeleteInstance();
    else
        CreateInstance();
}

void TGhostScript::SetResolution(int value) {
    if (value == resolution_) return;
    if (value > 0) {
        resolution_ = value;
        return;
    }
    Message("The resolution cannot be negative");
}

void TGhostScript::ShowPage(int n) {
    currentPage_ = n;
    if (onResizePage_) onResizePage_(*this);
    *viewBitmap_ = GetPage(n);
}

void TGhostScript::FirstPage() {
    if (viewBitmap_ && PageCount() > 0) ShowPage(1);
}

void TGhostScript::NextPage() {
    if (viewBitmap_ && currentPage_ < PageCount()) ShowPage(currentPage_ + 1);
}

void TGhostScript::PrevPage() {
    if (viewBitmap_ && currentPage_ > 1) ShowPage(currentPage_ - 1);
}

void TGhostScript::GotoPage(int n) {
    if (viewBitmap_ && PageCount() > 0 && n != currentPage_ && n >= 1 && n <= PageCount())
        ShowPage(n);
}

void TGhostScript::ClearPages() {
    Unit().pageList.Clear();
    Unit().refusals.clear();
    Unit().pagesDone = 0;
    Unit().replacing = false;
    currentPage_ = 0;
}

void TGhostScript::ReplacePages() {
    Unit().pagesDone = 0;
    Unit().replacing = true;
}

QImage TGhostScript::GetPage(int n) const {
    const bool delivered = n <= Unit().pagesDone || Unit().replacing;
    if (n < 1 || !delivered || n > PageCount()) return {};
    return Unit().pageList.Image(static_cast<std::size_t>(n - 1));
}

std::string TGhostScript::PageRefusal(int n) const {
    const auto found = Unit().refusals.find(n);
    return found == Unit().refusals.end() ? std::string() : found->second;
}

int TGhostScript::PageCount() const {
    return static_cast<int>(Unit().pageList.Count());
}

int TGhostScript::PagesDone() const {
    return Unit().pagesDone;
}

int TGhostScript::PageWidth() const {
    if (currentPage_ < 1 || currentPage_ > PageCount()) return 0;
    return Unit().pageList.Layout(static_cast<std::size_t>(currentPage_ - 1)).width;
}

int TGhostScript::PageHeight() const {
    if (currentPage_ < 1 || currentPage_ > PageCount()) return 0;
    return Unit().pageList.Layout(static_cast<std::size_t>(currentPage_ - 1)).height;
}

const common::render::DisplayInfo& TGhostScript::CurrentDisplayInfo() const {
    return Unit().displayInfo;
}

std::size_t TGhostScript::HeldBytes() const {
    return Unit().pageList.HeldBytes();
}

std::size_t TGhostScript::MemoryBytes() const {
    return Unit().pageList.MemoryBytes();
}

std::size_t TGhostScript::RawBytes() const {
    return Unit().pageList.RawBytes();
}

bool TGhostScript::InLibrary() {
    return Unit().libraryCalls > 0;
}

void TGhostScript::StopRendering() {
    if (!Unit().process) return;
    Unit().stopRequested = true;
    Unit().process->Kill();
}

bool TGhostScript::Stopped() {
    return Unit().stopRequested;
}

TgsStdioEvent TGhostScript::OnInput() const {
    return Unit().onInput;
}
void TGhostScript::SetOnInput(TgsStdioEvent handler) {
    Unit().onInput = std::move(handler);
}
TgsStdioEvent TGhostScript::OnOutput() const {
    return Unit().onOutput;
}
void TGhostScript::SetOnOutput(TgsStdioEvent handler) {
    Unit().onOutput = std::move(handler);
}
TgsStdioEvent TGhostScript::OnError() const {
    return Unit().onError;
}
void TGhostScript::SetOnError(TgsStdioEvent handler) {
    Unit().onError = std::move(handler);
}
TgsPageGeneratedEvent TGhostScript::OnPageGenerated() const {
    return Unit().onPageGenerated;
}
void TGhostScript::SetOnPageGenerated(TgsPageGeneratedEvent handler) {
    Unit().onPageGenerated = std::move(handler);
}

int TGhostScript::InputCallback(void*, char*, int len) {
    if (Unit().onInput) {
        std::string text;
        Unit().onInput(text, len);
    }
    return 0;
}

int TGhostScript::OutputCallback(void*, const char* text, int len) {
    std::string value(text, static_cast<std::size_t>(len < 0 ? 0 : len));
    if (Unit().onOutput) Unit().onOutput(value, len);
    return static_cast<int>(
        std::min<std::size_t>(value.size(), static_cast<std::size_t>(len < 0 ? 0 : len)));
}

int TGhostScript::ErrorCallback(void*, const char* text, int len) {
    std::string value(text, static_cast<std::size_t>(len < 0 ? 0 : len));
    if (Unit().onError) Unit().onError(value, len);
    return len;
}

int TGhostScript::PollCallback(void*) {
    return 0;
}

}  // namespace vellumor
