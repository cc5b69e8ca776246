#include "vellumor/main_form.h"

#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/form_scale.h"
#include "vellumor/log_text.h"
#include "vellumor/view_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

namespace vellumor {

namespace {

// Pending events run at most this often while pages arrive.
constexpr qint64 kEventsEveryMs = 20;

QPlainTextEdit* MakeMemo(QWidget* parent) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return memo;
}

}  // namespace

TF_Main::TF_Main(int screenDepth) {
    const platform::FormScale px(platform::kSansSerif8, font());
    setWindowTitle(QStringLiteral("Vellumor"));
    resize(px(696), px(480));

    Panel1 = new QFrame(this);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel1->setFixedHeight(px(41));
    Button1 = new QPushButton(QStringLiteral("Open File"), Panel1);
    Button1->setMinimumSize(px(75), px(25));
    auto* panelRow = new QHBoxLayout(Panel1);
    panelRow->setContentsMargins(px(14), 0, 0, 0);
    panelRow->addWidget(Button1);
    panelRow->addStretch(1);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(false);
    M_Log = MakeMemo(Splitter1);
    QFont logFont(QStringLiteral("Courier New"), 10);
    logFont.setStyleHint(QFont::Monospace);
    M_Log->setFont(logFont);
    M_Debug = MakeMemo(Splitter1);
    Splitter1->addWidget(M_Log);
    Splitter1->addWidget(M_Debug);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    Splitter1->setSizes({px(480 - 41 - 105 - 3), px(105)});

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(Panel1);
    column->addWidget(Splitter1, 1);

    connect(Button1, &QPushButton::clicked, this, platform::Guarded([this] { Button1Click(); }));
    FormCreate(screenDepth);
}

TF_Main::~TF_Main() {
    // The events are shared by every component: none may call into this window once it is gone.
    GS->SetOnPageGenerated(nullptr);
    GS->SetOnInput(nullptr);
    GS->SetOnOutput(nullptr);
    GS->SetOnError(nullptr);
}

void TF_Main::FormCreate(int screenDepth) {
    F_View = new TF_View(*this);
    GS = std::make_unique<TGhostScript>(screenDepth);
    GS->SetViewBitmap(&F_View->Image->Bitmap());
    GS->SetOnPageGenerated([this](int page) { PageGenerated(page); });
    GS->SetOnInput([this](std::string& value, int len) { GSInput(value, len); });
    GS->SetOnOutput([this](std::string& value, int len) { GSOutput(value, len); });
    GS->SetOnError([this](std::string& value, int len) { GSError(value, len); });
    GS->SetOnResizePage([this](TGhostScript&) { ResizePage(); });
}

void TF_Main::Button1Click() {
    if (rendering_) return;  // refused: the running rendering must end first
    platform::FileRequest request;
    request.directory = QDir::currentPath();
    request.filter = QStringLiteral("PostScript (*.ps)|*.ps|All Files (*.*)|*.*");
    request.parent = this;
    const QStringList chosen = platform::Dialogs().openFiles(request);
    if (chosen.isEmpty()) return;
    OpenFile(QFile::encodeName(QFileInfo(chosen.front()).absoluteFilePath()).toStdString());
}

void TF_Main::OpenFile(const std::string& fileName) {
    if (rendering_) return;
    Rendered = false;
    PSFile = fileName;
    RenderFile();
}

void TF_Main::RenderFile() {
    if (rendering_) return;
    F_View->ShowView();
    // Whatever step fails, the interpreter of this rendering is ended, and the controls
    // come back.
    struct Cycle {
        TF_Main& form;
        explicit Cycle(TF_Main& f) : form(f) {
            form.rendering_ = true;
            form.Button1->setEnabled(false);
            form.F_View->SetRendering(true);
        }
        ~Cycle() {
            try {
                if (form.GS->Active()) form.GS->DeleteInstance();
            } catch (...) {
            }
            form.rendering_ = false;
            form.Button1->setEnabled(true);
            form.F_View->SetRendering(false);
        }
    } cycle(*this);
    sinceEvents_.invalidate();
    GS->CreateInstance();
    GS->InitInterpreter();
    GS->RunFile(PSFile, true);
    GS->ExitInterpreter();
    GS->DeleteInstance();
    Rendered = true;
}

void TF_Main::closeEvent(QCloseEvent* event) {
    if (rendering_) GS->StopRendering();
    F_View->hide();
    QWidget::closeEvent(event);
}

void TF_Main::ResizePage() {
    F_View->SizeImage(GS->PageWidth(), GS->PageHeight());
}

void TF_Main::PageGenerated(int Page) {
    if (Rendered) return;  // a new resolution: the page is shown once all are there
    if (Page == 1) GS->FirstPage();
    F_View->ShowPageNumber();
    if (Page == 1 || !sinceEvents_.isValid() || sinceEvents_.elapsed() >= kEventsEveryMs) {
        F_View->repaint();
        QApplication::processEvents();
        sinceEvents_.start();
    }
}

void TF_Main::GSInput(std::string& Value, int) {
    M_Debug->appendPlainText(QStringLiteral("requested input"));
    Value.clear();
}

void TF_Main::GSOutput(std::string& Value, int) {
    M_Debug->appendPlainText(QStringLiteral("called output"));
    AppendLog(Value);
}

void TF_Main::GSError(std::string& Value, int) {
    M_Debug->appendPlainText(QStringLiteral("called Error"));
    AppendLog(Value);
}

void TF_Main::AppendLog(const std::string& text) {
    QTextCursor cursor(M_Log->document());
    cursor.movePosition(QTextCursor::End);
    for (const LogPiece& piece : logBreaker_.Split(text)) {
        cursor.insertText(LogString(piece.text));
        if (piece.newLine) cursor.insertBlock();
    }
    M_Log->verticalScrollBar()->setValue(M_Log->verticalScrollBar()->maximum());
}

}  // namespace vellumor
