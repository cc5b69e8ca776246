// The viewer's main window: "Open File", the log of the interpreter's text and the trace of
// its calls into the program. It owns the rendering component and the page window.
#pragma once

#include "vellumor/file_places.h"
#include "vellumor/ghostscript.h"
#include "vellumor/log_text.h"
#include "vellumor/viewer_settings.h"

#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QWidget>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vellumor {

class TF_View;
class DocumentWatcher;

class TF_Main : public QWidget {
public:
    // `screenDepth` (bits per pixel) chooses the format the pages are rendered in; the
    // viewer's settings are read from `settingsFile`.
    explicit TF_Main(int screenDepth, std::string settingsFile = ViewerSettingsFile());
    ~TF_Main() override;

    void Button1Click();
    // Opens PSFile in the component: page by page its count is known at once and the first
    // page is rendered first; in sequence its pages come in order. Returns at once: the pages
    // come by the component's events.
    void RenderFile();
    // Opens `fileName` as "Open File" does after the dialog; a running rendering ends first.
    void OpenFile(const std::string& fileName);
    // Renders what is shown again with the component's present settings, keeping the page.
    void RenderAgain();
    // Reads the open file again after it changed on disk: the page shown stays on screen until
    // the same page of the new file is there. One that cannot be read keeps the view, with a
    // note.
    void ReloadFile();
    // The labels of the open document's pages (UTF-8), page by page; none in sequence (also
    // once a document turned out to need it).
    const std::vector<std::string>& PageLabels() const;
    // Why the page shown is not of the file as it is now (gone, unreadable); empty otherwise.
    const QString& ReloadNote() const { return reloadNote_; }
    // Ends the rendering at once; the pages rendered so far stay.
    void StopRendering();
    // Renders every document in sequence (for documents whose pages depend on each other);
    // the open one is opened again.
    bool Sequential() const { return sequential_; }
    void SetSequential(bool value);
    void ResizePage();
    void PageGenerated(int Page);
    void GSInput(std::string& Value, int len);
    void GSOutput(std::string& Value, int len);
    void GSError(std::string& Value, int len);
    void AppendLog(const std::string& text);

    // Antialiased pages; the choice is remembered in the settings file.
    bool Antialias() const { return GS->Antialias(); }
    void SetAntialias(bool value);

    // The zoom chosen in the page window, remembered in the settings file.
    void RememberZoom(const Zoom& zoom);

    // True while pages are being rendered.
    bool Rendering() const { return GS->Busy(); }

    QFrame* Panel1;
    QPushButton* Button1;
    QSplitter* Splitter1;
    QPlainTextEdit* M_Log;
    QPlainTextEdit* M_Debug;

    TF_View* F_View;
    std::unique_ptr<TGhostScript> GS;
    std::string PSFile;
    bool Rendered = false;

protected:
    // Closing the window while a file renders ends the rendering at once.
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate(const ViewerSettings& settings);
    // Tells the user why a finished rendering shows nothing or not everything.
    void ReportRendering(bool done, const std::string& failure);
    // The document's structure is known: page by page its count and first page are shown.
    void DocumentIndexed();
    // Says why the page shown is blank, once per page of a document.
    void ExplainShownPage();
    // The note under the controls: why the document renders in sequence, why it is not read
    // again.
    void ShowNotes();
    // Remembers the page shown of the open file in the places file.
    void RememberShownPlace();

    std::string settingsFile_;
    bool keepSettingsFile_ = false;  // unreadable at start: said once, never written
    bool sequential_ = false;
    std::set<int> explained_;  // refused pages the user was told of
    LogBreaker logBreaker_;
    std::string runText_;  // the interpreter's text of the running rendering
    std::string placesFile_;
    bool placesWritable_ = true;  // false once a write failed (said once in the log)
    DocumentWatcher* watcher_ = nullptr;
    int goToPage_ = 0;        // shown instead of page 1 once the document is there
    bool reloading_ = false;  // the file is read again: the old page stays until then
    QString reloadNote_;
    std::vector<std::string> labels_;
};

}  // namespace vellumor
