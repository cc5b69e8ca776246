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
constexpr std::size_t kRunTextKept = std::size_t{64} * 1024;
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
    // The render processes end before the window's parts are gone.
    GS->Stop();
    GS->SetOnPageGenerated(nullptr);
    GS->SetOnProgress(nullptr);
    GS->SetOnDocumentEnd(nullptr);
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
    // The pages come by events while the window's loop runs; nothing here waits.
    GS->SetOnProgress([this] {
        F_View->ShowProgress();
        F_View->ShowNote(QString::fromStdString(GS->SequenceNote()));
    });
    GS->SetOnIndexed([this] { DocumentIndexed(); });
    GS->SetOnDocumentEnd([this](bool done, const std::string& failure) {
        Rendered = true;
        F_View->ShowProgress();
        // A document without pages leaves no page of the one before on screen.
        if (GS->PageCount() == 0) F_View->ClearPage();
        ReportRendering(done, failure);
    });
    GS->SetOnMessage([this](const std::string& text) {
        platform::MessageRequest request;
        request.text = QString::fromStdString(text);
        request.type = platform::MsgType::Error;
        request.parent = this;
        platform::Dialogs().message(request);
    });
    const ViewerSettings settings = ReadViewerSettings(settingsFile_);
    keepSettingsFile_ = !settings.problem.empty();
    if (keepSettingsFile_) {
        platform::MessageRequest request;
        request.text = QString::fromStdString(settings.problem);
        request.type = platform::MsgType::Error;
        request.parent = this;
        platform::Dialogs().message(request);
    }
    GS->SetAntialias(settings.antialias);
    GS->SetLimits(settings.limits);
    GS->SetPageBudget(settings.pageBudget);
    GS->SetPageFileCap(settings.pageFileCap);
    F_View->ShowAntialias();
    F_View->SetZoom(settings.zoom);
}

void TF_Main::Button1Click() {
    platform::FileRequest request;
    request.directory = QDir::currentPath();
    request.filter = QStringLiteral(
        "PostScript and PDF (*.ps *.eps *.ps.gz *.eps.gz *.pdf)|*.ps;*.eps;*.ps.gz;*.eps.gz;"
        "*.pdf|All Files (*.*)|*.*");
    request.parent = this;
    const QStringList chosen = platform::Dialogs().openFiles(request);
    if (chosen.isEmpty()) return;
    OpenFile(QFile::encodeName(QFileInfo(chosen.front()).absoluteFilePath()).toStdString());
}

void TF_Main::OpenFile(const std::string& fileName) {
    Rendered = false;
    PSFile = fileName;
    RenderFile();
    GS->SetUserTurns(0);  // the user's turn was for the file before
}

void TF_Main::RenderAgain() {
    if (PSFile.empty()) return;  // nothing has been opened yet
    if (!GS->DocumentOpen()) {
        RenderFile();
        return;
    }
    // The page shown stays, and the user may page on while the new pictures come.
    GS->RenderShownAgain();
    F_View->ShowProgress();
}

void TF_Main::StopRendering() {
    GS->Stop();
    F_View->ShowProgress();
}

void TF_Main::SetSequential(bool value) {
    if (value == sequential_) return;
    sequential_ = value;
    F_View->ShowSequential();
    if (!PSFile.empty()) {
        const int page = GS->CurrentPage();
        RenderFile();
        if (page > 1) GS->GotoPage(page);
        F_View->ShowPageNumber();
    }
}

void TF_Main::SetAntialias(bool value) {
    if (value == GS->Antialias()) return;
    GS->SetAntialias(value);
    F_View->ShowAntialias();
    if (!keepSettingsFile_) WriteAntialias(settingsFile_, value);
    RenderAgain();
}

void TF_Main::RememberZoom(const Zoom& zoom) {
    if (!keepSettingsFile_) WriteZoom(settingsFile_, zoom);
}

void TF_Main::RenderFile() {
    runText_.clear();
    explained_.clear();
    F_View->ShowFile(QFile::decodeName(PSFile.c_str()));
    try {
        GS->OpenDocument(PSFile, sequential_);
    } catch (...) {
        F_View->ShowProgress();
        throw;
    }
    // DocumentIndexed follows from the component: at once for a short document, once its
    // index is there for a long one.
    F_View->ShowProgress();
}

void TF_Main::DocumentIndexed() {
    F_View->ShowNote(QString::fromStdString(GS->SequenceNote()));
    if (GS->PageByPage()) {
        // The count is known at once; the first page comes first.
        F_View->ShowView();
        F_View->ZoomForDocument();
        GS->FirstPage();
        F_View->ShowPageNumber();
    } else if (F_View->isVisible()) {
        // The page window comes up with the first page; one that is shown already comes up now.
        F_View->ShowView();
    }
    F_View->ShowProgress();
}

void TF_Main::ReportRendering(bool done, const std::string& failure) {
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
    if (!failure.empty()) text += QStringLiteral("\n\n") + QString::fromStdString(failure);
    const QString excerpt = ErrorExcerpt(runText_);
    if (!done && !excerpt.isEmpty()) text += QStringLiteral("\n\n") + excerpt;
    platform::MessageRequest request;
    request.text = text;
    request.type = platform::MsgType::Error;
    request.parent = F_View->isVisible() ? static_cast<QWidget*>(F_View) : this;
    platform::Dialogs().message(request);
}

void TF_Main::closeEvent(QCloseEvent* event) {
    GS->Stop();
    F_View->hide();
    QWidget::closeEvent(event);
}

void TF_Main::ResizePage() {
    F_View->SizeImage(GS->PageWidth(), GS->PageHeight());
    ExplainShownPage();
}

void TF_Main::PageGenerated(int Page) {
    if (GS->CurrentPage() == 0 && Page == 1) {
        // In sequence the first page is shown as soon as it exists.
        F_View->ShowView();
        GS->FirstPage();
    }
    if (Page == GS->CurrentPage()) {
        F_View->Image->update();
        ExplainShownPage();
    }
    F_View->ShowPageNumber();
}

void TF_Main::ExplainShownPage() {
    // Page by page no rendering ends for the whole document: a page shown blank says why
    // when it is shown, once.
    const int page = GS->CurrentPage();
    const std::string why = GS->PageRefusal(page);
    if (!GS->PageByPage() || why.empty() || !explained_.insert(page).second) return;
    platform::MessageRequest request;
    request.text =
        QStringLiteral("Page %1 is not shown: %2.").arg(page).arg(QString::fromStdString(why));
    request.type = platform::MsgType::Error;
    request.parent = F_View;
    platform::Dialogs().message(request);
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
    runText_ += text;
    if (runText_.size() > kRunTextKept) runText_.erase(0, runText_.size() - kRunTextKept);
    QTextCursor cursor(M_Log->document());
    cursor.movePosition(QTextCursor::End);
    for (const LogPiece& piece : logBreaker_.Split(text)) {
        cursor.insertText(LogString(piece.text));
        if (piece.newLine) cursor.insertBlock();
    }
    M_Log->verticalScrollBar()->setValue(M_Log->verticalScrollBar()->maximum());
}

}  // namespace vellumor
