#include "vellumor/ghostscript.h"

#include "platform/dialogs.h"
#include "platform/io_error.h"
#include "vellumor/raster_copy.h"

#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace vellumor {

namespace {

// One per process: the library calls back with no object of ours.
struct UnitState {
    TgsStdioEvent onInput;
    TgsStdioEvent onOutput;
    TgsStdioEvent onError;
    TgsPageGeneratedEvent onPageGenerated;
    PageStore pageList;
    int pagesDone = 0;
    DisplayInfo displayInfo;
    // An exception that a handler raised inside a callback: it may not cross the library's
    // C frames, so it is kept and raised again once the library call has returned.
    std::exception_ptr pending;
    int libraryCalls = 0;
    bool stopRequested = false;
};

UnitState& Unit() {
    static UnitState state;
    return state;
}

// The library asks no more of a failing callback than a negative result.
constexpr int kCallbackFailed = -1;

void Keep(std::exception_ptr error) {
    if (!Unit().pending) Unit().pending = std::move(error);
}

void RaisePending() {
    if (std::exception_ptr error = std::exchange(Unit().pending, nullptr))
        std::rethrow_exception(error);
}

// Marks a call into the library; the library cannot be entered again from its own callback.
class LibraryCall {
public:
    LibraryCall() {
        if (Unit().libraryCalls > 0)
            throw std::runtime_error("The interpreter is busy with a rendering");
        ++Unit().libraryCalls;
        Unit().pending = nullptr;
    }
    ~LibraryCall() { --Unit().libraryCalls; }
    LibraryCall(const LibraryCall&) = delete;
    LibraryCall& operator=(const LibraryCall&) = delete;
};

int DisplayOpen(void* handle, void* device) {
    DisplayInfo& info = Unit().displayInfo;
    info = DisplayInfo{};
    info.handle = handle;
    info.device = device;
    info.header.biSize = 40;
    return 0;
}

int DisplayNothing(void*, void*) {
    return 0;
}

int DisplayPresize(void*, void*, int, int, int, unsigned int) {
    // The raster may go with the old size: until display_size hands over the new one there
    // is none. A page the library could not make a raster for is then refused, not read
    // from freed memory.
    Unit().displayInfo.image = nullptr;
    return 0;
}

int DisplaySize(void*, void*, int width, int height, int raster, unsigned int format,
                unsigned char* image) {
    DisplayInfo& info = Unit().displayInfo;
    info.raster = raster;
    info.format = format;
    info.image = image;
    info.header = HeaderFromFormat(format, width, height);
    return 0;
}

int DisplayUpdate(void*, void*, int, int, int, int) {
    return 0;
}

int DisplayPage(void*, void*, int, int) {
    UnitState& unit = Unit();
    if (unit.stopRequested) return kCallbackFailed;
    try {
        ++unit.pagesDone;
        // The raster belongs to the library: the copy is made now.
        unit.pageList.Put(static_cast<std::size_t>(unit.pagesDone - 1),
                          CapturePage(unit.displayInfo));
        if (unit.onPageGenerated) unit.onPageGenerated(unit.pagesDone);
        return 0;
    } catch (...) {
        Keep(std::current_exception());
        return kCallbackFailed;
    }
}

std::string ProgramPath() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("vellumor") : path.string();
}

}  // namespace

TGhostScript::TGhostScript(int screenDepth) : DisplayCallback{}, screenDepth_(screenDepth) {
    // The structure of the library's own header, so that the library reads no slot that is
    // not there; the slots after display_memfree stay null.
    DisplayCallback.size = sizeof(display_callback);
    DisplayCallback.version_major = DISPLAY_VERSION_MAJOR;
    DisplayCallback.version_minor = DISPLAY_VERSION_MINOR;
    DisplayCallback.display_open = DisplayOpen;
    DisplayCallback.display_preclose = DisplayNothing;
    DisplayCallback.display_close = DisplayNothing;
    DisplayCallback.display_presize = DisplayPresize;
    DisplayCallback.display_size = DisplaySize;
    DisplayCallback.display_sync = DisplayNothing;
    DisplayCallback.display_page = DisplayPage;
    DisplayCallback.display_update = DisplayUpdate;
    DisplayCallback.display_memalloc = nullptr;
    DisplayCallback.display_memfree = nullptr;

    gsapi_revision_t revision{};
    if (gsapi_revision(&revision, sizeof revision) != 0)
        throw std::runtime_error("Impossible to get GhostScript revision");
    revision_.product = revision.product ? revision.product : "";
    revision_.copyright = revision.copyright ? revision.copyright : "";
    revision_.revision = revision.revision;
    revision_.revisionDate = revision.revisiondate;
}

TGhostScript::~TGhostScript() {
    if (active_ && Unit().libraryCalls == 0) {
        try {
            DeleteInstance();
        } catch (...) {
        }
    }
}

void TGhostScript::CreateInstance() {
    if (active_) DeleteInstance();
    LibraryCall call;
    void* instance = nullptr;
    const int created = gsapi_new_instance(&instance, nullptr);
    if (created != 0)
        throw std::runtime_error("Impossible to open an instance of ghostscript. Error code: " +
                                 std::to_string(created));
    instance_ = instance;
    active_ = true;
    initialised_ = false;
    auto fail = [this](const std::string& message, int code) {
        gsapi_delete_instance(instance_);
        instance_ = nullptr;
        active_ = false;
        throw std::runtime_error(message + std::to_string(code));
    };
    if (int code = gsapi_set_stdio(instance_, InputCallback, OutputCallback, ErrorCallback);
        code < 0)
        fail("Impossible to assign callback stdio functions: ", code);
    if (int code = gsapi_set_poll(instance_, PollCallback); code < 0)
        fail("Impossible to assign callback poll function: ", code);
    if (int code = gsapi_set_display_callback(instance_, &DisplayCallback); code < 0)
        fail("Impossible to assign callback display functions: ", code);
}

std::vector<std::string> TGhostScript::InterpreterArguments() const {
    return {
        ProgramPath(),
        "-sDEVICE=display",
        "-dDisplayFormat=" + std::to_string(DisplayFormatArg(screenDepth_)),
        "-r" + std::to_string(resolution_),
        // Without an explicit handle the library's display device reads one it never set.
        "-sDisplayHandle=16#0",
        // The documents come from outside: the interpreter keeps its safe mode.
        "-dSAFER",
    };
}

void TGhostScript::InitInterpreter() {
    if (!active_) throw std::runtime_error("ERROR: init_args: no interpreter instance");
    const std::vector<std::string> arguments = InterpreterArguments();
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int code;
    {
        LibraryCall call;
        initialised_ = true;  // even a failed initialisation is ended with gsapi_exit
        code = gsapi_init_with_args(instance_, static_cast<int>(arguments.size()), argv.data());
        RaisePending();
    }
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
    if (!active_) throw std::runtime_error("The interpreter has not been started");
    // The full name, not the bare one: the library looks a bare name up in its own library
    // folders first, so a document called gs_init.ps or Fontmap would not be the one run.
    const std::string name = path.lexically_normal().string();
    int exitCode = 0;
    LibraryCall call;
    Unit().stopRequested = false;
    gsapi_run_file(instance_, name.c_str(), 0, &exitCode);
    RaisePending();
    return exitCode == 0;
}

void TGhostScript::ExitInterpreter() {
    if (!active_ || !initialised_) return;
    LibraryCall call;
    initialised_ = false;
    gsapi_exit(instance_);
    RaisePending();
}

void TGhostScript::DeleteInstance() {
    if (!active_) return;
    LibraryCall call;
    try {
        // The library must be ended before its instance goes.
        if (initialised_) gsapi_exit(instance_);
        gsapi_delete_instance(instance_);
    } catch (...) {
    }
    Unit().pending = nullptr;
    initialised_ = false;
    instance_ = nullptr;
    active_ = false;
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
    platform::MessageRequest request;
    request.text = QStringLiteral("The resolution cannot be negative");
    request.type = platform::MsgType::Error;
    platform::Dialogs().message(request);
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
    Unit().pagesDone = 0;
    currentPage_ = 0;
}

QImage TGhostScript::GetPage(int n) const {
    if (n < 1 || n > Unit().pagesDone || n > PageCount()) return {};
    return Unit().pageList.Image(static_cast<std::size_t>(n - 1));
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

const DisplayInfo& TGhostScript::CurrentDisplayInfo() const {
    return Unit().displayInfo;
}

std::size_t TGhostScript::HeldBytes() const {
    return Unit().pageList.HeldBytes();
}

std::size_t TGhostScript::RawBytes() const {
    return Unit().pageList.RawBytes();
}

bool TGhostScript::InLibrary() {
    return Unit().libraryCalls > 0;
}

void TGhostScript::StopRendering() {
    if (Unit().libraryCalls > 0) Unit().stopRequested = true;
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
    try {
        if (Unit().onInput) {
            std::string text;
            Unit().onInput(text, len);
        }
    } catch (...) {
        Keep(std::current_exception());
    }
    return 0;
}

int TGhostScript::OutputCallback(void*, const char* text, int len) {
    try {
        std::string value(text, static_cast<std::size_t>(len < 0 ? 0 : len));
        if (Unit().onOutput) Unit().onOutput(value, len);
        // Never more than was handed over: the library advances its buffer by the result.
        return static_cast<int>(
            std::min<std::size_t>(value.size(), static_cast<std::size_t>(len < 0 ? 0 : len)));
    } catch (...) {
        Keep(std::current_exception());
        return kCallbackFailed;
    }
}

int TGhostScript::ErrorCallback(void*, const char* text, int len) {
    try {
        std::string value(text, static_cast<std::size_t>(len < 0 ? 0 : len));
        if (Unit().onError) Unit().onError(value, len);
        return len;
    } catch (...) {
        Keep(std::current_exception());
        return kCallbackFailed;
    }
}

int TGhostScript::PollCallback(void*) {
    return 0;
}

}  // namespace vellumor
