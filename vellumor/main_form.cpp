#include "vellumor/main_form.h"

#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/form_scale.h"
#include "vellumor/document_watcher.h"
#include "vellumor/log_text.h"
#include "vellumor/page_labels.h"
#include "vellumor/print_window.h"
#include "vellumor/view_form.h"
#include "vellumor/zoom.h"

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

#include <algorithm>
#include <filesystem>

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

// A file is remembered by its full name with links resolved, so that one file reached by
// two names has one place.
std::string PlaceKey(const std::string& file) {
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(file, error);
    return error ? file : canonical.string();
}

}  // namespace

TF_Main::TF_Main(int screenDepth, std::string settingsFile)
    : settingsFile_(std::move(settingsFile)), placesFile_(PlacesFileBeside(settingsFile_)) {
    // The component first and, at a fixed zoom, its spare process: the window's own build is
    // then the spare's head start. A fit needs the window's size, known once it is built.
    const ViewerSettings settings = ReadViewerSettings(settingsFile_);
    GS = std::make_unique<TGhostScript>(screenDepth);
    GS->SetAntialias(settings.antialias);
    GS->SetLimits(settings.limits);
    if (settings.zoom.mode == Zoom::Mode::Fixed) {
        GS->SetResolution(RenderDpi(ShownPercent(settings.zoom, ZoomView{}), devicePixelRatioF()));
        GS->KeepSpare(true);
    }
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
    FormCreate(settings);
}

TF_Main::~TF_Main() {
    // The render processes end before the window's parts are gone.
    GS->Stop();
    GS->KeepSpare(false);
    GS->SetOnPageGenerated(nullptr);
    GS->SetOnProgress(nullptr);
    GS->SetOnDocumentEnd(nullptr);
}

void TF_Main::FormCreate(const ViewerSettings& settings) {
    F_View = new TF_View(*this);
    GS->SetViewBitmap(&F_View->Image->Bitmap());
    GS->SetOnPageGenerated([this](int page) { PageGenerated(page); });
    GS->SetOnInput([this](std::string& value, int len) { GSInput(value, len); });
    GS->SetOnOutput([this](std::string& value, int len) { GSOutput(value, len); });
    GS->SetOnError([this](std::string& value, int len) { GSError(value, len); });
    GS->SetOnResizePage([this](TGhostScript&) { ResizePage(); });
    // The pages come by events while the window's loop runs; nothing here waits.
    GS->SetOnProgress([this] {
        F_View->ShowProgress();
        ShowNotes();
    });
    GS->SetOnIndexed([this] { DocumentIndexed(); });
    GS->SetOnDocumentEnd([this](bool done, const std::string& failure) {
        Rendered = true;
        // A file read again that has fewer pages now shows its last.
        if (reloading_ && GS->CurrentPage() == 0 && GS->PageCount() > 0)
            GS->GotoPage(GS->PageCount());
        goToPage_ = 0;
        reloading_ = false;
        F_View->ShowPageNumber();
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
    keepSettingsFile_ = !settings.problem.empty();
    if (keepSettingsFile_) {
        platform::MessageRequest request;
        request.text = QString::fromStdString(settings.problem);
        request.type = platform::MsgType::Error;
        request.parent = this;
        platform::Dialogs().message(request);
    }
    GS->SetPageBudget(settings.pageBudget);
    GS->SetPageFileCap(settings.pageFileCap);
    GS->SetUnpackedCap(settings.unpackedCap);
    F_View->Printing->SetUnpackedCap(settings.unpackedCap);
    F_View->ShowAntialias();
    watcher_ = new DocumentWatcher(this);
    watcher_->SetOnReload([this] { ReloadFile(); });
    watcher_->SetOnMissing([this](const FileStamp& stamp) {
        const QString name = QFileInfo(QFile::decodeName(PSFile.c_str())).fileName();
        const QString what = !stamp.exists     ? QStringLiteral("is gone")
                             : stamp.size == 0 ? QStringLiteral("is empty")
                                               : QStringLiteral("cannot be read");
        reloadNote_ = QStringLiteral(
                          "%1 %2: the page shown is the one read before. It is read "
                          "again when it is back.")
                          .arg(name, what);
        ShowNotes();
    });
    F_View->SetZoom(settings.zoom);
    // The zoom is known (at a fit, from the window's size): the spare has its resolution.
    GS->KeepSpare(true);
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
    RememberShownPlace();
    Rendered = false;
    PSFile = fileName;
    reloading_ = false;
    reloadNote_.clear();
    // A file opened before comes up where it was left.
    const std::optional<FilePlace> place = RecallPlace(placesFile_, PlaceKey(PSFile));
    goToPage_ = place ? place->page : 0;
    if (place)
        if (const std::optional<Zoom> zoom = ParseZoom(place->zoom)) F_View->TakeZoom(*zoom);
    RenderFile();
    // The user's turn was for the file before, unless this one was left turned.
    GS->SetUserTurns(place ? place->rotation / 90 : 0);
}

void TF_Main::ReloadFile() {
    if (PSFile.empty()) return;
    const FileStamp stamp = StampOf(PSFile);
    const int shown = GS->CurrentPage() > 0 ? GS->CurrentPage() : goToPage_;
    goToPage_ = std::max(1, shown);
    reloading_ = true;
    try {
        RenderFile();
        reloadNote_.clear();
    } catch (const std::exception& error) {
        // The document shown stays as it was read; the file is tried again when it changes.
        goToPage_ = 0;
        reloading_ = false;
        watcher_->Loaded(stamp);
        reloadNote_ = QString::fromStdString(error.what()) +
                      QStringLiteral(" The page shown is the one read before.");
    }
    ShowNotes();
}

const std::vector<std::string>& TF_Main::PageLabels() const {
    static const std::vector<std::string> none;
    return GS && GS->PageByPage() ? labels_ : none;  // no component yet while it is made
}

void TF_Main::ShowNotes() {
    QStringList notes;
    if (!GS->SequenceNote().empty()) notes.append(QString::fromStdString(GS->SequenceNote()));
    if (!reloadNote_.isEmpty()) notes.append(reloadNote_);
    F_View->ShowNote(notes.join(QLatin1Char('\n')));
}

void TF_Main::RememberShownPlace() {
    if (PSFile.empty() || GS->CurrentPage() < 1 || !placesWritable_) return;
    try {
        RememberPlace(placesFile_, PlaceKey(PSFile),
                      {GS->CurrentPage(), ZoomText(F_View->CurrentZoom()), GS->UserTurns() * 90});
    } catch (const std::exception& error) {
        // A convenience that fails is said once, in the log, rather than in a box each time.
        placesWritable_ = false;
        AppendLog(std::string("The page last shown cannot be remembered: ") + error.what() + "\n");
    }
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
    // Taken before the file is read, so that a change while it is read is not missed.
    const FileStamp stamp = StampOf(PSFile);
    try {
        GS->OpenDocument(PSFile, sequential_);
    } catch (...) {
        F_View->ShowProgress();
        throw;
    }
    watcher_->Watch(PSFile, stamp);
    // DocumentIndexed follows from the component: at once for a short document, once its
    // index is there for a long one.
    F_View->ShowProgress();
}

void TF_Main::DocumentIndexed() {
    // Most documents label their pages by their numbers: then there is nothing to show.
    const std::vector<std::string> labels = GS->PageLabels();
    bool labelled = false;
    for (int page = 1; page <= static_cast<int>(labels.size()) && !labelled; ++page)
        labelled = !ShownLabel(labels, page).empty();
    labels_.clear();
    if (labelled)
        for (const std::string& label : labels) labels_.push_back(LogString(label).toStdString());
    F_View->FitCounter();
    ShowNotes();
    if (GS->PageByPage()) {
        // The count is known at once; the first page (or the one to go back to) comes first.
        // A file read again stays where it is on the screen, behind whatever has the focus.
        if (!reloading_) F_View->ShowView();
        F_View->ZoomForDocument();
        if (goToPage_ > 1)
            GS->GotoPage(std::min(goToPage_, GS->PageCount()));
        else
            GS->FirstPage();
        goToPage_ = 0;
        reloading_ = false;
        F_View->ShowPageNumber();
    } else {
        // In sequence the page to go back to is shown when the rendering reaches it; for a
        // file read again that is page 1 too.
        if (goToPage_ > 1 || reloading_) GS->GotoPage(std::max(1, goToPage_));
        // The page window comes up with the first page; one that is shown already comes up now.
        if (F_View->isVisible() && !reloading_) F_View->ShowView();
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
    RememberShownPlace();
    GS->Stop();
    GS->KeepSpare(false);
    F_View->hide();
    QWidget::closeEvent(event);
}

void TF_Main::ResizePage() {
    F_View->SizeImage(GS->PageWidth(), GS->PageHeight());
    ExplainShownPage();
}

void TF_Main::PageGenerated(int Page) {
    if (GS->CurrentPage() == 0 && Page == 1 && !reloading_) {
        // In sequence the first page is shown as soon as it exists (and a page to go back to
        // when it comes); a file read again keeps its old page on screen until then.
        F_View->ShowView();
        GS->FirstPage();
    }
    if (Page == GS->CurrentPage()) {
        F_View->Image->update();
        ExplainShownPage();
        if (Page == goToPage_) {
            goToPage_ = 0;
            reloading_ = false;
        }
    }
    // Until the page to go back to is there, the counter names the page on screen.
    if (!reloading_) F_View->ShowPageNumber();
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
