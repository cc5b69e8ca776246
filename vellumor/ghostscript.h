// TGhostScript drives the Ghostscript interpreter library in a render process of its own: it
// runs a PostScript file through the display device there, keeps every delivered page and
// shows one page at a time in the host's ViewBitmap. The process can be stopped whatever the
// document does, is limited in what it may take and reach, and a crash ends only it.
#pragma once

#include "common/postscript/page_index.h"
#include "common/render/display_format.h"
#include "common/render/page_store.h"
#include "common/render/render_process.h"

#include <QImage>
#include <QObject>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vellumor {

// Text of the interpreter's standard streams, with its length; the handler may change it.
using TgsStdioEvent = std::function<void(std::string& Value, int len)>;
using TgsPageGeneratedEvent = std::function<void(int Page)>;
using TNotifyEvent = std::function<void(class TGhostScript& Sender)>;
// A message for the user (the viewer shows it in a box, the batch job prints it).
using TMessageEvent = std::function<void(const std::string& text)>;
// Runs while the component waits for the render process, at least every 20 ms.
using TWaitEvent = std::function<void()>;

// The library's revision record.
struct GsRevision {
    std::string product;
    std::string copyright;
    long revision = 0;
    long revisionDate = 0;
};

// Everything belongs to one component: its events, its pages, its render process. Several
// components (one per document) can render at once.
class TGhostScript {
public:
    // `screenDepth` (bits per pixel of the screen) chooses the display format of the pages.
    explicit TGhostScript(int screenDepth = 32);
    ~TGhostScript();
    TGhostScript(const TGhostScript&) = delete;
    TGhostScript& operator=(const TGhostScript&) = delete;

    // The interpreter cycle for one document.
    void CreateInstance();
    void InitInterpreter();
    bool RunFile(const std::string& fileName, bool clear);
    void ExitInterpreter();
    void DeleteInstance();
    // DeleteInstance for a program about to exit: a process whose interpreter has ended is not
    // waited for while the system tears it down (RenderProcess::Abandon).
    void LeaveInstance();

    bool Active() const { return active_; }
    void SetActive(bool value);
    int Resolution() const { return resolution_; }
    void SetResolution(int value);
    int ScreenDepth() const { return screenDepth_; }

    // Smoothed text and graphics (the library's alpha bits), from the next InitInterpreter on.
    bool Antialias() const { return antialias_; }
    void SetAntialias(bool value);
    const common::render::RenderLimits& Limits() const { return limits_; }
    void SetLimits(const common::render::RenderLimits& limits);
    // The window's spare render process: while kept, one process started and initialised with
    // the present resolution, antialiasing, limits and program waits for the next document
    // opened page by page, which takes it as its first; it is started again with other
    // settings when they change, and after being taken once the document's page is shown.
    // Off by default: a batch job has no use for it.
    void KeepSpare(bool keep);
    // The spare's process, for tests; -1 while there is none. Ready: its interpreter waits.
    pid_t SparePid() const;
    bool SpareReady() const;
    // Compressed bytes of held pages kept in memory; the rest goes to a private page file.
    void SetPageBudget(std::size_t bytes);
    // Bytes the page file may take at most; beyond them pages stay in memory.
    void SetPageFileCap(std::uint64_t bytes) { state_.pageList.SetFileCap(bytes); }
    // Bytes a gzip-compressed document may unpack to at most.
    void SetUnpackedCap(std::uint64_t bytes) { unpackedCap_ = bytes; }
    std::uint64_t PageFileBytes() const { return state_.pageList.FileBytes(); }

    // The host's image that the current page is copied into; not owned.
    QImage* ViewBitmap() const { return viewBitmap_; }
    void SetViewBitmap(QImage* bitmap) { viewBitmap_ = bitmap; }

    int CurrentPage() const { return currentPage_; }
    // The page shown, turned clockwise by this many degrees (0, 90, 180, 270) from how the
    // interpreter drew it: its own turn upright (a landscape page drawn on a portrait sheet)
    // and the user's. Points of the drawn page map to the picture through it.
    int Rotation() const { return shownTurns_ * 90; }
    // The user's clockwise quarter turns, for every page of the document; setting them turns
    // the page shown (no rendering).
    int UserTurns() const { return userTurns_; }
    void SetUserTurns(int quarterTurns);
    // The resolution (dots per inch) the page shown was rendered at; its picture carries it
    // too (dots per metre).
    int ShownResolution() const { return shownDpi_; }
    // The open document's index; none before it is indexed.
    const common::postscript::DocumentIndex* Index() const { return index_.get(); }
    int PageWidth() const;
    int PageHeight() const;

    void FirstPage();
    void NextPage();
    void PrevPage();
    void GotoPage(int n);
    void ClearPages();
    // The next RunFile replaces the held pages one by one as the new ones arrive, so that the
    // old pages stay to be shown meanwhile; the ones the new run does not reach go at its end.
    void ReplacePages();
    // Page n (1-based), expanded; a null image when there is no such page or it was refused.
    QImage GetPage(int n) const;
    int PageCount() const;
    int PagesDone() const;
    const common::render::DisplayInfo& CurrentDisplayInfo() const;
    // Bytes the held pages take compressed, and would take expanded.
    std::size_t HeldBytes() const;
    std::size_t MemoryBytes() const;
    std::size_t RawBytes() const;
    // Why page n was not taken; empty for a page that was.
    std::string PageRefusal(int n) const;

    // The argument list InitInterpreter hands to the library.
    std::vector<std::string> InterpreterArguments() const;
    // True while the component waits for the render process (the events come from there).
    bool InLibrary() const;
    // Ends the render process at once (the program is closing, another file or resolution was
    // chosen, a time limit is over); RunFile then returns false with the pages delivered so
    // far, and the rest of the cycle does nothing.
    void StopRendering();
    bool Stopped() const;

    // The executable started as the render process: the running one unless set (a test binary
    // names the viewer's).
    static std::string RendererProgram();
    static void SetRendererProgram(const std::string& program);
    // The render process of the running cycle, for tests; none between cycles.
    const common::render::RenderProcess* Process() const { return process_.get(); }

    // A document opened for showing (the window). Nothing waits: the pages come by events
    // while the event loop runs. Page by page (when the document's structure allows it and
    // `sequential` is false) the page count is known at once and a page is rendered when it is
    // shown, then its neighbours, in several processes; otherwise the document runs whole in
    // one process, its pages arriving in order. Throws when the file is missing or a folder.
    void OpenDocument(const std::string& fileName, bool sequential);
    bool DocumentOpen() const { return pool_ != nullptr; }
    bool PageByPage() const;
    // The file the open document's pages are read from (a compressed document's unpacked
    // copy).
    const std::string& DocumentFile() const { return documentFile_; }
    // The pages' labels from the structure comments, page by page; none in sequence.
    std::vector<std::string> PageLabels() const;
    // Why the open document renders in sequence; empty page by page or when asked for.
    const std::string& SequenceNote() const { return note_; }
    // Pages are being rendered.
    bool Busy() const;
    // Another resolution or antialiasing: page by page, only the page shown and its
    // neighbours are rendered again; in sequence the whole document, each old page shown
    // until its new picture is there.
    void RenderShownAgain();
    // Ends the renderings at once; the pages held stay.
    void Stop();
    // Render processes at most, page by page (0: the number of cores).
    void SetProcesses(int count) { processes_ = count; }
    // Pages delivered of the pages asked for since the component was last idle.
    int ProgressDone() const { return progressDone_; }
    int ProgressAsked() const { return progressAsked_; }
    // The page the window waits for in sequence (0: none).
    int AwaitedPage() const { return awaited_; }
    // The render processes of the open document, for tests.
    std::vector<pid_t> DocumentPids() const;
    // The document is indexed: its page count is known, or it renders in sequence. Raised
    // within OpenDocument for a short document, from the event loop for a long one, which is
    // indexed beside the start of its render process.
    void SetOnIndexed(std::function<void()> handler) { onIndexed_ = std::move(handler); }
    bool Indexing() const { return indexing_; }
    // Documents larger than this are indexed in the background (for tests).
    void SetIndexInBackgroundAbove(std::uintmax_t bytes) { indexInBackgroundAbove_ = bytes; }
    // Raised whenever the progress changes, and when a rendering ends.
    void SetOnProgress(std::function<void()> handler) { onProgress_ = std::move(handler); }
    // Raised when a rendering in sequence ends (`done`: without an error) or a process fails;
    // `failure` is empty unless it failed.
    void SetOnDocumentEnd(std::function<void(bool done, const std::string& failure)> handler) {
        onDocumentEnd_ = std::move(handler);
    }

    // The library's revision as the render process reports it (the viewer itself does not
    // load the library): empty until the first interpreter instance has been created.
    const GsRevision& Revision() const { return revision_; }

    // The stream and page events.
    TgsStdioEvent OnInput() const;
    void SetOnInput(TgsStdioEvent handler);
    TgsStdioEvent OnOutput() const;
    void SetOnOutput(TgsStdioEvent handler);
    TgsStdioEvent OnError() const;
    void SetOnError(TgsStdioEvent handler);
    TgsPageGeneratedEvent OnPageGenerated() const;
    void SetOnPageGenerated(TgsPageGeneratedEvent handler);

    TNotifyEvent OnResizePage() const { return onResizePage_; }
    void SetOnResizePage(TNotifyEvent handler) { onResizePage_ = std::move(handler); }
    // Without a handler, messages go to standard error.
    void SetOnMessage(TMessageEvent handler) { onMessage_ = std::move(handler); }
    void SetOnWaiting(TWaitEvent handler) { onWaiting_ = std::move(handler); }

    // The stream callbacks through which the render process's texts reach the events above;
    // `handle` is the component.
    static int InputCallback(void* handle, char* buffer, int len);
    static int OutputCallback(void* handle, const char* text, int len);
    static int ErrorCallback(void* handle, const char* text, int len);
    static int PollCallback(void* handle);

private:
    struct State {
        TgsStdioEvent onInput;
        TgsStdioEvent onOutput;
        TgsStdioEvent onError;
        TgsPageGeneratedEvent onPageGenerated;
        common::render::PageStore pageList;
        std::map<int, std::string> refusals;  // page number: why it was not taken
        std::map<int, int> pageDpi;           // page number: the resolution it came at
        int pagesDone = 0;
        bool replacing = false;
        common::render::DisplayInfo displayInfo;
        int libraryCalls = 0;
        bool stopRequested = false;
    };

    void ShowPage(int n);
    // Page n's picture upright (its own turn and the user's), with its resolution.
    QImage Upright(int n, QImage image);
    int TurnsOf(int n, int width, int height) const;
    // A page or a refusal arriving, from the cycle or from the open document.
    void TakePage(int number, common::render::CompressedPage page);
    void TakeRefusal(int number, const std::string& reason);
    enum class PoolMode { Sequential, PageByPage, LayoutToCome };
    void StartPool(PoolMode mode);
    // How the pools start their processes, from the present settings.
    struct PoolOptions RenderOptions() const;
    // A spare with the present settings, unless one is held or the open document took it and
    // its page is not shown yet.
    void RefreshSpare();
    // A page is on screen, or the renderings were stopped: a spare taken is started again
    // once the picture is painted.
    void SpareAgain();
    static common::postscript::DocumentIndex IndexOf(const std::string& file);
    // Header, prolog, setup and page 1 from the start of a long file; none when the start
    // does not reach page 2.
    static std::optional<struct PageLayoutOfFile> EarlyLayout(
        const common::postscript::DocumentIndex& start);
    // The index of the first megabyte of a file.
    static common::postscript::DocumentIndex IndexOfStart(const std::string& file);
    void Indexed(int generation, common::postscript::DocumentIndex index, bool sequential);
    // The open document's file read again page by page with the render processes it has,
    // when its prolog and setup are unchanged; false when that cannot be.
    bool ReadAgain(const std::string& file, bool sequential);
    void JoinIndexing();
    void RetirePool();
    void WantAround(int page);
    void Progressed();
    void PoolFailed(const std::string& message);
    void Message(const std::string& text) const;
    // Waits for the render process's `expected` answer, raising the events of whatever comes
    // before it. False when the process was stopped; throws when it ended on its own.
    bool Await(common::render::Msg expected, common::render::Message& answer);
    void Dispatch(const common::render::Message& message);
    void EndProcess();

    State state_;
    // The open document.
    std::string documentFile_;
    std::unique_ptr<class UnpackedFile> unpacked_;  // a gzip-compressed document's contents
    std::uint64_t unpackedCap_ = std::uint64_t{1024} << 20;
    std::unique_ptr<class RenderPool> pool_;
    std::unique_ptr<class SpareProcess> spare_;
    bool keepSpare_ = false;
    bool spareOffered_ = false;  // to the open document's pool: the next waits for its page
    std::unique_ptr<class PageCache> cache_;
    std::unique_ptr<common::postscript::DocumentIndex> index_;
    std::string note_;
    std::string lead_;      // run before the document (an EPS file's page size)
    int renderedDpi_ = 75;  // the resolution of the pages the running renderings deliver
    int userTurns_ = 0;     // clockwise quarter turns the user asked for
    int shownTurns_ = 0;    // of the page shown, its own and the user's
    int shownDpi_ = 0;      // the resolution of the page shown
    int processes_ = 0;
    std::size_t pageBudget_ = std::size_t{256} << 20;
    int progressDone_ = 0;
    int progressAsked_ = 0;
    int awaited_ = 0;
    bool failed_ = false;
    std::function<void()> onProgress_;
    std::function<void()> onIndexed_;
    bool indexing_ = false;
    std::optional<common::render::CompressedPage> earlyPage_;  // page 1 before the index
    bool earlyMismatch_ = false;
    int generation_ = 0;
    std::uintmax_t indexInBackgroundAbove_ = std::uintmax_t{4} << 20;
    std::thread indexThread_;
    // Receives the index from its thread; parent of the pools that are being deleted.
    std::unique_ptr<QObject> indexReceiver_ = std::make_unique<QObject>();
    std::function<void(bool, const std::string&)> onDocumentEnd_;
    int screenDepth_;
    bool active_ = false;
    bool initialised_ = false;
    bool exited_ = false;  // the interpreter answered its exit
    std::unique_ptr<common::render::RenderProcess> process_;
    GsRevision revision_;
    int resolution_ = 75;
    bool antialias_ = false;
    common::render::RenderLimits limits_;
    int currentPage_ = 0;
    QImage* viewBitmap_ = nullptr;
    TNotifyEvent onResizePage_;
    TMessageEvent onMessage_;
    TWaitEvent onWaiting_;
};

}  // namespace vellumor
