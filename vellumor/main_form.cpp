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
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

namespace vellumor {

namespace {

// The interpreter's text of one rendering kept for an error message: its last part.
constexpr std::size_t kRunTextKept = 64 * 1024;
constexpr int kExcerptLines = 6;

// The part of the interpreter's text that says what went wrong: its "Error:" lines and the
// pages it refused (the stacks that follow an error say nothing to a user), or else its
// last lines.
QString ErrorExcerpt(const std::string& text) {
    const QStringList lines = LogString(text).split(
        QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n")), Qt::SkipEmptyParts);
    QStringList said;
    for (const QString& line : lines)
        if (line.startsWith(QLatin1String("Error:")) ||
            line.contains(QLatin1String(" is not shown: ")))
            said.append(line.trimmed());
    if (said.isEmpty()) said = lines.mid(std::max<qsizetype>(0, lines.size() - kExcerptLines));
    return said.mid(0, kExcerptLines).join(QLatin1Char('\n'));
}

QPlainTextEdit* MakeMemo(QWidget* parent) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return memo;
}

}  // namespace

TF_Main::TF_Main(int screenDepth, std::string settingsFile)
    : settingsFile_(std::move(settingsFile)) {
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
    // The window stays alive while the render process works: it paints, pages and takes
    // the next choice, which ends the running rendering.
    GS->SetOnWaiting([] { QApplication::processEvents(); });
    GS->SetOnMessage([this](const std::string& text) {
        platform::MessageRequest request;
        request.text = QString::fromStdString(text);
        request.type = platform::MsgType::Error;
        request.parent = this;
        platform::Dialogs().message(request);
    });
    const ViewerSettings settings = ReadViewerSettings(settingsFile_);
    GS->SetAntialias(settings.antialias);
    GS->SetLimits(settings.limits);
    GS->SetPageBudget(settings.pageBudget);
    F_View->ShowAntialias();
}

void TF_Main::Button1Click() {
    platform::FileRequest request;
    request.directory = QDir::currentPath();
    request.filter = QStringLiteral("PostScript (*.ps)|*.ps|All Files (*.*)|*.*");
    request.parent = this;
    const QStringList chosen = platform::Dialogs().openFiles(request);
    if (chosen.isEmpty()) return;
    OpenFile(QFile::encodeName(QFileInfo(chosen.front()).absoluteFilePath()).toStdString());
}

void TF_Main::Request(std::function<void()> job) {
    if (rendering_) {
        // Only the latest choice counts; the running rendering ends at once.
        next_ = std::move(job);
        GS->StopRendering();
        return;
    }
    job();
    while (next_) std::exchange(next_, nullptr)();
}

void TF_Main::OpenFile(const std::string& fileName) {
    Request([this, fileName] {
        Rendered = false;
        PSFile = fileName;
        RenderFile();
    });
}

void TF_Main::RenderAgain() {
    if (PSFile.empty()) return;  // nothing has been opened yet
    Request([this] {
        if (Rendered) {
            // The page shown stays, and the user may page on while the new pictures come.
            RenderFile(true);
            return;
        }
        const int page = GS->CurrentPage();
        RenderFile(false);
        GS->GotoPage(page);
    });
}

void TF_Main::SetAntialias(bool value) {
    if (value == GS->Antialias()) return;
    GS->SetAntialias(value);
    F_View->ShowAntialias();
    WriteAntialias(settingsFile_, value);
    RenderAgain();
}

void TF_Main::RenderFile(bool replace) {
    if (rendering_) return;
    // The page window comes up with the first page; one that is shown already comes up now.
    if (F_View->isVisible()) F_View->ShowView();
    // Whatever step fails, the interpreter of this rendering is ended.
    struct Cycle {
        TF_Main& form;
        explicit Cycle(TF_Main& f) : form(f) { form.rendering_ = true; }
        ~Cycle() {
            try {
                if (form.GS->Active()) form.GS->DeleteInstance();
            } catch (...) {
            }
            form.rendering_ = false;
        }
    } cycle(*this);
    runText_.clear();
    if (replace) GS->ReplacePages();
    GS->CreateInstance();
    GS->InitInterpreter();
    const bool done = GS->RunFile(PSFile, !replace);
    GS->ExitInterpreter();
    GS->DeleteInstance();
    if (GS->Stopped()) return;  // another choice ended it: not a failure
    Rendered = true;
    ReportRendering(done);
}

void TF_Main::ReportRendering(bool done) {
    QStringList refused;  // a page that stays blank says why
    for (int page = 1; page <= GS->PageCount() && refused.size() < kExcerptLines; ++page)
        if (const std::string why = GS->PageRefusal(page); !why.empty())
            refused.append(QStringLiteral("Page %1 is not shown: %2.")
                               .arg(page)
                               .arg(QString::fromStdString(why)));
    if (done && GS->PageCount() > 0 && refused.isEmpty()) return;
    const QString file = QFile::decodeName(PSFile.c_str());
    QString text = QStringLiteral("The interpreter could not render ") + file + QStringLiteral(".");
    if (done)
        text = GS->PageCount() > 0 ? refused.join(QLatin1Char('\n'))
                                   : file + QStringLiteral(" holds no pages.");
    const QString excerpt = ErrorExcerpt(runText_);
    if (!done && !excerpt.isEmpty()) text += QStringLiteral("\n\n") + excerpt;
    platform::MessageRequest request;
    request.text = text;
    request.type = platform::MsgType::Error;
    request.parent = F_View->isVisible() ? static_cast<QWidget*>(F_View) : this;
    platform::Dialogs().message(request);
}

void TF_Main::closeEvent(QCloseEvent* event) {
    next_ = nullptr;
    if (rendering_) GS->StopRendering();
    F_View->hide();
    QWidget::closeEvent(event);
}

void TF_Main::ResizePage() {
    F_View->SizeImage(GS->PageWidth(), GS->PageHeight());
}

void TF_Main::PageGenerated(int Page) {
    if (!Rendered) {
        if (Page == 1) {
            F_View->ShowView();
            GS->FirstPage();
        }
        F_View->ShowPageNumber();
        F_View->Image->update();
    } else if (Page == GS->CurrentPage()) {
        // Another resolution: the page shown so far stays until its new picture is there.
        ResizePage();
        *GS->ViewBitmap() = GS->GetPage(Page);
        F_View->Image->update();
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
    if (rendering_) {
        runText_ += text;
        if (runText_.size() > kRunTextKept) runText_.erase(0, runText_.size() - kRunTextKept);
    }
    QTextCursor cursor(M_Log->document());
    cursor.movePosition(QTextCursor::End);
    for (const LogPiece& piece : logBreaker_.Split(text)) {
        cursor.insertText(LogString(piece.text));
        if (piece.newLine) cursor.insertBlock();
    }
    M_Log->verticalScrollBar()->setValue(M_Log->verticalScrollBar()->maximum());
}

}  // namespace vellumor
