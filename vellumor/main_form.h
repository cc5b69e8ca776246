// The viewer's main window: "Open File", the log of the interpreter's text and the trace of
// its calls into the program. It owns the rendering component and the page window.
#pragma once

#include "vellumor/ghostscript.h"
#include "vellumor/log_text.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QWidget>

#include <memory>
#include <string>

namespace vellumor {

class TF_View;

class TF_Main : public QWidget {
public:
    // `screenDepth` (bits per pixel) chooses the format the pages are rendered in.
    explicit TF_Main(int screenDepth);
    ~TF_Main() override;

    void Button1Click();
    // Renders PSFile: one whole interpreter cycle.
    void RenderFile();
    // Opens `fileName` as "Open File" does after the dialog.
    void OpenFile(const std::string& fileName);
    void ResizePage();
    void PageGenerated(int Page);
    void GSInput(std::string& Value, int len);
    void GSOutput(std::string& Value, int len);
    void GSError(std::string& Value, int len);
    void AppendLog(const std::string& text);

    // True while RenderFile runs; a second rendering is refused until it ends.
    bool Rendering() const { return rendering_; }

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
    // Closing the window while a file renders stops the rendering at its next page.
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate(int screenDepth);

    bool rendering_ = false;
    LogBreaker logBreaker_;
    QElapsedTimer sinceEvents_;
};

}  // namespace vellumor
