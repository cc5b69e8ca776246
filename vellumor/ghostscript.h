// TGhostScript drives the Ghostscript interpreter library: it runs a PostScript file
// through the display device, keeps every delivered page and shows one page at a time in
// the host's ViewBitmap.
#pragma once

#include "vellumor/display_format.h"
#include "vellumor/gs_api.h"

#include <QImage>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace vellumor {

// Text of the interpreter's standard streams, with its length; the handler may change it.
using TgsStdioEvent = std::function<void(std::string& Value, int len)>;
using TgsPageGeneratedEvent = std::function<void(int Page)>;
using TNotifyEvent = std::function<void(class TGhostScript& Sender)>;

// The library's revision record.
struct GsRevision {
    std::string product;
    std::string copyright;
    long revision = 0;
    long revisionDate = 0;
};

// The stream events, the page list and the display record are one per process and shared by
// every TGhostScript, because the library reaches the callbacks without an object: one
// component can be in use at a time.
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

    bool Active() const { return active_; }
    void SetActive(bool value);
    int Resolution() const { return resolution_; }
    void SetResolution(int value);
    int ScreenDepth() const { return screenDepth_; }

    // The host's image that the current page is copied into; not owned.
    QImage* ViewBitmap() const { return viewBitmap_; }
    void SetViewBitmap(QImage* bitmap) { viewBitmap_ = bitmap; }

    int CurrentPage() const { return currentPage_; }
    int PageWidth() const;
    int PageHeight() const;

    void FirstPage();
    void NextPage();
    void PrevPage();
    void GotoPage(int n);
    void ClearPages();
    // Page n (1-based), expanded; a null image when there is no such page.
    QImage GetPage(int n) const;
    int PageCount() const;
    int PagesDone() const;
    const DisplayInfo& CurrentDisplayInfo() const;
    // Bytes the held pages take compressed, and would take expanded.
    std::size_t HeldBytes() const;
    std::size_t RawBytes() const;

    // The argument list InitInterpreter hands to the library.
    std::vector<std::string> InterpreterArguments() const;
    // True while a call into the library runs (the callbacks come from inside it).
    static bool InLibrary();
    // Asks the running file to stop at its next page (the program is closing); RunFile then
    // returns false with the pages delivered so far.
    static void StopRendering();

    // The library's revision, queried when the component is created.
    const GsRevision& Revision() const { return revision_; }

    // Unit-level events: setting one on any component sets it for all.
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

    // The display callbacks handed to the library, reachable for tests.
    const display_callback& DisplayCallbacks() const { return DisplayCallback; }

    // The library's stream callbacks, reachable for tests; they route to the events above.
    static int InputCallback(void* handle, char* buffer, int len);
    static int OutputCallback(void* handle, const char* text, int len);
    static int ErrorCallback(void* handle, const char* text, int len);
    static int PollCallback(void* handle);

private:
    void ShowPage(int n);

    display_callback DisplayCallback;
    int screenDepth_;
    bool active_ = false;
    void* instance_ = nullptr;
    bool initialised_ = false;
    GsRevision revision_;
    int resolution_ = 75;
    int currentPage_ = 0;
    QImage* viewBitmap_ = nullptr;
    TNotifyEvent onResizePage_;
};

}  // namespace vellumor
