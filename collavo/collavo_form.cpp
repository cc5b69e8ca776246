/*
 * Runs the main window, where EPS figures and texts are put on a sheet, saved and printed. The
 * constructor builds the controls and then reads the settings into Blatt, the sheet the commands
 * work on, and into members such as Printer and WorkDir; closing the window writes them back.
 * Toolbar buttons and menu items share handlers, which change this state and then bring menu
 * marks, status line and view up to date. Printing gives a copy of the sheet to a TPrintRun and
 * disables the controls until PrintFinished; a close asked for meanwhile is carried out after the
 * run.
 */
#include "collavo/collavo_form.h"

#include "collavo/figure_previews.h"
#include "collavo/number_dialog.h"
#include "collavo/plot_text_measure.h"
#include "collavo/print_sheet.h"
#include "collavo/ps_font_dialog.h"
#include "collavo/sheet_file.h"
#include "collavo/sheet_job.h"
#include "collavo/sheet_view.h"
#include "collavo/toolbar_icons.h"
#include "collavo/version.h"
#include "common/core/win_desktop.h"
#include "common/core/win_sub.h"
#include "common/render/render_program.h"
#include "common/widgets/filter_dialog.h"
#include "common/widgets/history_list.h"
#include "common/widgets/messages.h"
#include "common/widgets/notice_window.h"
#include "common/widgets/print_run.h"
#include "common/widgets/verz_dialog.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/form_scale.h"
#include "platform/profile_file.h"
#include "platform/special_folder.h"
#include "platform/system_locale.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <filesystem>

namespace collavo {
namespace {

// Texts of the core are bytes; file names in them are the system's (UTF-8), texts of text
// items UTF-8.
std::string Bytes(const QString& s) {
    // Counterpart of Text: a name that came from a dialog goes through here before the core opens
    // it, and back through Text before it is shown. Text items do not take this way, see AskText.
    return QFile::encodeName(s).toStdString();
}
QString Text(const std::string& s) {
    return QFile::decodeName(QByteArray::fromStdString(s));
}

const QString kCaption = QStringLiteral("EPS-Dateien drucken");

// The sheet's file problems in error boxes.
class WindowMessages : public SheetMessages {
public:
    // The message is read as UTF-8 here, not through Text, and c_str() ends it at a first zero
    // byte.
    void ShowError(const std::string& message) override {
        common::ErrorMsg(QString::fromUtf8(message.c_str()));
    }
};

// The sheet run's messages, in boxes shown by the window while the run waits.
class RunMessages : public SheetMessages {
public:
    explicit RunMessages(common::RunSide& side) : side_(side) {}
    void ShowError(const std::string& message) override { side_.ShowError(message, -1, -1); }

private:
    // Belongs to the run. StartPrint makes the RunMessages inside the job, so the reference is not
    // used after the job has returned.
    common::RunSide& side_;
};

// Cuts at the last slash: "/x/fig.eps" gives "/x", "/fig.eps" gives "/" and not an empty string,
// and "fig.eps" without a slash gives an empty string.
std::string DirectoryOf(const std::string& fileName) {
    const std::size_t slash = fileName.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? std::string("/") : fileName.substr(0, slash);
}

}  // namespace

namespace {

// One string for the whole program, made on first use, so it can be set before a window exists.
std::string& RendererProgram() {
    static std::string program;
    return program;
}

}  // namespace

// Has to be called before the window is constructed: the constructor reads the value once and
// hands it to FigurePreviews, so a later call changes nothing for that window.
void TCollavoForm::SetRendererProgram(const std::string& program) {
    RendererProgram() = program;
}

// The null test is for calls that come before CreateMenu has made the item; they count as preview
// off.
bool TCollavoForm::PreviewOn() const {
    return VorschauItem && VorschauItem->isChecked();
}

// The order matters. run_ is given a reference to *notice_, so the notice is made first.
// FormCreate hangs the history into ListeMenu and measures the menu bar, so CreateControls, which
// builds both, has to run before it.
TCollavoForm::TCollavoForm(const std::string& programName, const std::string& personalFolder,
                           QWidget* parent)
    : QMainWindow(parent), ProgName(programName), personalFolder_(personalFolder) {
    setObjectName(QStringLiteral("CollavoForm"));
    std::string program = RendererProgram();
    // An empty name means that SetRendererProgram was not called or was given nothing; the common
    // default is taken then.
    if (program.empty()) program = common::render::RenderProcessProgram();
    previews_ = std::make_unique<FigurePreviews>(program);
    connect(previews_.get(), &FigurePreviews::changed, this, [this] { Repaint(); });
    notice_ = std::make_unique<common::THinweis>();
    run_ = std::make_unique<common::TPrintRun>(*notice_);
    // PrintFinished throws a failed run's exception again, so it is connected through Guarded: an
    // exception must not pass out of a slot into Qt's event loop.
    connect(run_.get(), &common::TPrintRun::Finished, this,
            platform::Guarded([this] { PrintFinished(); }));
    CreateControls();
    FormCreate();
}

TCollavoForm::~TCollavoForm() {
    try {
        // After a normal close this returns at once, because closeEvent has already called it. It
        // does the work for a window that is deleted without having been closed. An exception
        // leaving a destructor would end the program, hence the catch.
        FormDestroy();
    } catch (const std::exception& error) {
        // The program is ending; the settings of this run are lost, the old file stays.
        qWarning("%s", error.what());
    }
}

// The pointers are just stored; nothing here deletes the dialogs, so they have to outlive their
// use by the window. A null pointer is allowed for the settings commands below: each tests its
// dialog before using it.
void TCollavoForm::SetDialogs(common::TVerzDialog* verzDialog, common::TFilterDialog* filterDialog,
                              common::TSizeDialog* sizeDialog, TNummerEingabe* numberDialog,
                              TPSFontDialog* fontDialog) {
    verzDialog_ = verzDialog;
    filterDialog_ = filterDialog;
    sizeDialog_ = sizeDialog;
    numberDialog_ = numberDialog;
    fontDialog_ = fontDialog;
}

void TCollavoForm::CreateControls() {
    auto name = [](QObject* o, const char* n) { o->setObjectName(QString::fromLatin1(n)); };

    auto* central = new QWidget(this);
    name(central, "Client");
    setCentralWidget(central);

    Panel1 = new QWidget(central);
    name(Panel1, "Panel1");
    // The toolbar holds pictures only, so it keeps its design size whatever the font.
    const platform::FormScale design(1.0);
    const int buttonSize = design(31);
    Panel1->setFixedHeight(design(33));
    // Running x position of the next button, moved on by each call of button(). The first three
    // stand at 2, 33 and 64; InsertBtn has a gap of 8 before it and so stands at 64 + 31 + 8 =
    // 103.
    int left = design(2);
    auto button = [&](const char* objectName, ToolbarPicture picture, const QString& hint,
                      int gapBefore = 0) {
        auto* b = new QToolButton(Panel1);
        name(b, objectName);
        b->setIcon(ToolbarIcon(picture));
        b->setIconSize(QSize(16, 16));
        b->setAutoRaise(true);
        // A click leaves the keyboard focus where it was, so a button does not catch the keys that
        // keyPressEvent needs while a box is being placed.
        b->setFocusPolicy(Qt::NoFocus);
        if (!hint.isEmpty()) b->setToolTip(hint);
        left += gapBefore;
        b->setGeometry(left, 1, buttonSize, buttonSize);
        left += buttonSize;
        return b;
    };
    ClearBtn = button("ClearBtn", ToolbarPicture::NewSheet, QStringLiteral("neues Blatt anlegen"));
    LoadBtn = button("LoadBtn", ToolbarPicture::LoadSheet, QStringLiteral("Blatt laden"));
    SaveBtn = button("SaveBtn", ToolbarPicture::SaveSheet, QString());
    InsertBtn = button("InsertBtn", ToolbarPicture::InsertEps, QStringLiteral("EPS einfügen"), 8);
    TextBtn = button("TextBtn", ToolbarPicture::InsertText, QStringLiteral("EPS einfügen"));
    UpdateBtn = button("UpdateBtn", ToolbarPicture::Update, QStringLiteral("Aktualisieren"));
    HochBtn = button("HochBtn", ToolbarPicture::Portrait, QStringLiteral("Hochformat"), 8);
    QuerBtn = button("QuerBtn", ToolbarPicture::Landscape, QStringLiteral("Querformat"));
    SpeedButton1 = button("SpeedButton1", ToolbarPicture::WholePage,
                          QStringLiteral("ganze Seite anzeigen"), 8);
    ZoomIn = button("ZoomIn", ToolbarPicture::ZoomIn, QStringLiteral("vergrößern"));
    ZoomOut = button("ZoomOut", ToolbarPicture::ZoomOut, QStringLiteral("verkleinern"));
    PrintBtn = button("PrintBtn", ToolbarPicture::Print, QStringLiteral("drucken"), 8);
    EndBtn = button("EndBtn", ToolbarPicture::End, QStringLiteral("Ende"));

    GrafikPanel = new TGrafikPanel(*this, central);
    name(GrafikPanel, "GrafikPanel");
    GrafikFeld = new TGrafikFeld(*this, GrafikPanel);
    name(GrafikFeld, "GrafikFeld");
    VertScrollBar = new QScrollBar(Qt::Vertical, GrafikPanel);
    name(VertScrollBar, "VertScrollBar");
    HorzScrollBar = new QScrollBar(Qt::Horizontal, GrafikPanel);
    name(HorzScrollBar, "HorzScrollBar");
    // Both bars start hidden with the range 0 to 100. They are connected here, after GrafikFeld
    // and both bars exist, since a change of value repaints the view.
    for (QScrollBar* bar : {VertScrollBar, HorzScrollBar}) {
        bar->setRange(0, 100);
        bar->setPageStep(10);
        bar->hide();
        connect(bar, &QScrollBar::valueChanged, this, platform::Guarded([this] { Repaint(); }));
    }
    // The bar is already connected and its value changes from 0, so this line calls Repaint while
    // the constructor is still running, before the menu exists and before FormCreate has set up
    // the sheet.
    VertScrollBar->setValue(15);

    // The toolbar row on top, the view under it; the toolbar's buttons keep their design
    // places in their row.
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    // The stretch of 1 gives the view the height that is left over; Panel1 has a fixed height and
    // stays as it is when the window grows.
    layout->addWidget(GrafikPanel, 1);

    StatusText = new QLabel(this);
    name(StatusText, "StatusText");
    statusBar()->addWidget(StatusText, 1);
    statusBar()->setSizeGripEnabled(true);

    CreateMenu();

    // Each handler runs inside Guarded, as in CreateMenu, so a new button should be connected
    // through this helper and not directly.
    auto click = [this](QToolButton* b, auto handler) {
        connect(b, &QToolButton::clicked, this, platform::Guarded(handler));
    };
    click(ClearBtn, [this] { ClearBtnClick(); });
    click(LoadBtn, [this] { LoadBtnClick(); });
    click(SaveBtn, [this] { SaveItemClick(); });
    click(InsertBtn, [this] { InsertBtnClick(); });
    click(TextBtn, [this] { InsertTextItemClick(); });
    click(UpdateBtn, [this] { UpdateBtnClick(); });
    click(HochBtn, [this] { HochItemClick(); });
    click(QuerBtn, [this] { QuerItemClick(); });
    click(SpeedButton1, [this] { FitItemClick(); });
    click(ZoomIn, [this] { LargerItemClick(); });
    click(ZoomOut, [this] { SmallerItemClick(); });
    click(PrintBtn, [this] { PrintBtnClick(); });
    click(EndBtn, [this] { EndBtnClick(); });
}

void TCollavoForm::CreateMenu() {
    QMenuBar* bar = menuBar();
    // Adds an entry and connects it to triggered, which Qt sends when the user picks the entry but
    // not when code calls setChecked. That is why CheckOrientation and SelectPrinter can set marks
    // without starting the handlers again.
    auto item = [this](QMenu* menu, const QString& caption, auto handler) {
        QAction* action = menu->addAction(caption);
        connect(action, &QAction::triggered, this, platform::Guarded(handler));
        return action;
    };

    DateiMenu = bar->addMenu(QStringLiteral("&Datei"));
    item(DateiMenu, QStringLiteral("&neues Blatt"), [this] { ClearBtnClick(); });
    item(DateiMenu, QStringLiteral("Blatt &laden ..."), [this] { LoadBtnClick(); });
    item(DateiMenu, QStringLiteral("Blatt &sichern"), [this] { SaveItemClick(); });
    item(DateiMenu, QStringLiteral("Blatt sichern &als ..."), [this] { SaveAsBtnClick(); });
    DateiMenu->addSeparator();
    ListeMenu = DateiMenu->addMenu(QStringLiteral("L&iste"));
    DateiMenu->addSeparator();
    item(DateiMenu, QStringLiteral("E&PS einfügen ..."), [this] { InsertBtnClick(); });
    DateiMenu->addSeparator();
    item(DateiMenu, QStringLiteral("&Ende"), [this] { EndBtnClick(); });

    QMenu* text = bar->addMenu(QStringLiteral("&Text"));
    item(text, QStringLiteral("&Neu Einfügen"), [this] { InsertTextItemClick(); });
    text->addSeparator();
    item(text, QStringLiteral("PS-&Font"), [this] { PSFontItemClick(); });

    QAction* print = bar->addAction(QStringLiteral("D&rucken"));
    connect(print, &QAction::triggered, this, platform::Guarded([this] { PrintBtnClick(); }));

    QMenu* view = bar->addMenu(QStringLiteral("&Anzeige"));
    item(view, QStringLiteral("&anpassen"), [this] { FitItemClick(); });
    item(view, QStringLiteral("&größer"), [this] { LargerItemClick(); });
    item(view, QStringLiteral("&kleiner"), [this] { SmallerItemClick(); });
    view->addSeparator();
    // Qt has switched the check mark by the time the handler runs, so a repaint is enough:
    // PreviewOn then gives the new state.
    VorschauItem = item(view, QStringLiteral("&Vorschau"), [this] { Repaint(); });
    VorschauItem->setCheckable(true);
    VorschauItem->setChecked(true);

    QMenu* settings = bar->addMenu(QStringLiteral("&Einstellungen"));
    item(settings, QStringLiteral("&Pfad für EPS-Dateien"), [this] { EpsPfadItemClick(); });
    item(settings, QStringLiteral("Datei-&Filter"), [this] { FilterItemClick(); });
    settings->addSeparator();
    PapierMenu = settings->addMenu(QStringLiteral("Papier-F&ormat"));
    // An action group is exclusive by default, so picking one orientation takes the mark from the
    // other.
    auto* orientation = new QActionGroup(this);
    HochItem = item(PapierMenu, QStringLiteral("&hoch"), [this] { HochItemClick(); });
    QuerItem = item(PapierMenu, QStringLiteral("&quer"), [this] { QuerItemClick(); });
    for (QAction* a : {HochItem, QuerItem}) {
        a->setCheckable(true);
        orientation->addAction(a);
    }
    PapierMenu->addSeparator();
    item(PapierMenu, QStringLiteral("&A4"), [this] { A4FormItemClick(); });
    item(PapierMenu, QStringLiteral("&individuell"), [this] { IndiItemClick(); });
    item(settings, QStringLiteral("&Raster"), [this] { RasterItemClick(); });
    item(settings, QStringLiteral("&Standard-Boxgröße"), [this] { BoxsizeItemClick(); });
    settings->addSeparator();
    DruckerMenu = settings->addMenu(QStringLiteral("&Drucker"));
    auto* printers = new QActionGroup(this);
    for (int n = 1; n <= 4; ++n) {
        // The index is the value of Printer: 1 to 4 for the ports, 0 for the file, although the
        // file entry stands last in the menu. n is captured by value, since the loop variable is
        // gone when the entry is picked.
        PrinterItems[n] =
            item(DruckerMenu, QStringLiteral("LPT%1").arg(n), [this, n] { SelectPrinter(n); });
    }
    DruckerMenu->addSeparator();
    PrinterItems[0] = item(DruckerMenu, QStringLiteral("Datei"), [this] { SelectPrinter(0); });
    for (QAction* a : PrinterItems) {
        a->setCheckable(true);
        printers->addAction(a);
    }

    QAction* info = bar->addAction(QStringLiteral("&Info"));
    connect(info, &QAction::triggered, this, platform::Guarded([this] { InfoClick(); }));

    // Not part of the menu bar: a popup whose first entry is a disabled heading. Its entries use
    // the same guarded helper.
    TextPopup = new QMenu(this);
    TextPopup->setObjectName(QStringLiteral("TextPopup"));
    QAction* heading = TextPopup->addAction(QStringLiteral("Text"));
    heading->setEnabled(false);
    TextPopup->addSeparator();
    item(TextPopup, QStringLiteral("&löschen"), [this] { DeltextItemClick(); });
    item(TextPopup, QStringLiteral("&kopieren"), [this] { CopyTextItemClick(); });
    item(TextPopup, QStringLiteral("&ändern"), [this] { EdiTextItemClick(); });
    TextPopup->addSeparator();
    item(TextPopup, QStringLiteral("&Font"), [this] { TextFontItemClick(); });
}

// Sets the starting state from the settings file and an empty sheet. It runs once, from the
// constructor, after the controls exist. The whole settings record stays in Held, which
// FormActivate and FormDestroy use again.
void TCollavoForm::FormCreate() {
    // The settings file's name is fixed before WorkDir is read.
    if (personalFolder_.empty()) personalFolder_ = platform::DocumentsFolder();
    WorkDir = personalFolder_;
    IniName = SettingsFileName(personalFolder_, ProgName);
    Held = ReadConfig(IniName, personalFolder_);
    // Remembered until the end: FormDestroy then writes nothing, so the file that could not be
    // read is not replaced by defaults.
    keepSettingsFile_ = !Held.problem.empty();
    if (keepSettingsFile_) common::ErrorMsg(Text(Held.problem));
    WorkDir = Held.workDir;
    Filter = Held.filter;
    Printer = Held.printer;
    PrintFile = Held.printFile;
    Blatt.Landscape = Held.landscape;
    Blatt.PaperHeight = Held.paperHeight;
    Blatt.PaperWidth = Held.paperWidth;
    // The grid dialog's range; a width of 0 would leave nothing to snap to.
    GridWidth = Held.gridWidth >= 1 && Held.gridWidth <= 25 ? Held.gridWidth : 5;
    // The same grid in tenths of a millimetre: 5 mm gives 50. RasterItemClick repeats this after a
    // change, as GridStep does not follow GridWidth by itself.
    GridStep = GridWidth * 10;
    Blatt.DefaultFont = Held.defaultFont;
    // The state at once, position and client size when the window is first activated (and
    // before it is shown, so that it does not appear elsewhere first).
    if (Held.state == 1) setWindowState(Qt::WindowMinimized);
    if (Held.state == 2) setWindowState(Qt::WindowMaximized);
    move(Held.left, Held.top);
    // The stored height leaves out the menu bar, so it is added here and taken off again in
    // FormDestroy: 400 stored with a bar of 22 gives a window of 422, and 400 is written back. The
    // size hint is used because the bar has no laid-out height yet.
    resize(Held.width, Held.height + menuBar()->sizeHint().height());

    setWindowTitle(kCaption + QStringLiteral(" [unbenannt]"));
    Blatt.SheetFile.clear();
    Blatt.LastText.clear();

    History = std::make_unique<common::THistoryList>(common::THistoryVariant::Collavo());
    History->SetMaxItems(15);
    // The list of sheets lies in the settings file too, in the section "Files"; FormDestroy writes
    // it back under the same name.
    History->LoadFromIni(Text(IniName), QStringLiteral("Files"));
    History->SetMenu(ListeMenu);
    History->OnSelect = [this](QObject*, const QString& entry) { LoadDataListClick(entry); };

    ViewReady = false;
    // -1 means that no box is being placed. UpdateBtnClick and OpenSheet clear CopyMoving and
    // NewBoxMoving together with it, so the three have to agree.
    MovingIndex = -1;
    Blatt.LastEpsFile.clear();
    Blatt.StdBoxSize = {10.0, 10.0};
    ZoomDiv = 64;
    Blatt.Boxes.clear();
    Blatt.Modified = false;
    CopyMoving = false;
    NewBoxMoving = false;
    common::SetDecimalChar('.');
}

// Called on each activation of the window, not just the first, so everything outside the first
// block has to bear repeating. It brings the menu marks, the status line and the view in line with
// the current state.
void TCollavoForm::FormActivate() {
    if (!activated_) {
        // The size and place of the settings file count once; afterwards the window stays
        // where the user puts it.
        activated_ = true;
        // Just for a normal window: moving or resizing a minimised or maximised one would disturb
        // the state set in FormCreate. The menu bar now has its real height, which replaces the
        // size hint used there.
        if (Held.state == 0) {
            move(Held.left, Held.top);
            resize(Held.width, Held.height + menuBar()->height());
        }
    }
    CheckOrientation();
    for (int n = 0; n <= 4; ++n) PrinterItems[n]->setChecked(false);
    // A number outside 1 to 4 marks the file entry, which also keeps the index inside the array.
    // Printer itself is left unchanged.
    PrinterItems[Printer >= 1 && Printer <= 4 ? Printer : 0]->setChecked(true);
    ShowOutputTarget();
    SetupView();
    FormResize();
    Repaint();
}

// Returns whether the window may close. An unchanged sheet and a "no" to the question both give
// true; after a "yes" the answer depends on whether the save has cleared Modified.
bool TCollavoForm::FormClose() {
    if (!Blatt.Modified) return true;
    if (!common::ConfirmAt(QStringLiteral("Blatt speichern?"), -1, -1)) return true;
    SaveItemClick();
    // A save that was cancelled or failed keeps the window, and with it the sheet.
    return !Blatt.Modified;
}

void TCollavoForm::closeEvent(QCloseEvent* event) {
    // A run cannot be left behind by its window. The first close just asks the run to end and is
    // refused; PrintFinished sees closeAfterPrint_ and calls close() again, which comes back here
    // with no run in the way.
    if (run_->Running()) {
        run_->End();
        closeAfterPrint_ = true;
        event->ignore();
        return;
    }
    bool close = true;
    try {
        close = FormClose();
    } catch (const std::exception& error) {
        // Event handlers are not wrapped in Guarded, so errors are caught and reported here. If
        // saving the sheet throws, the window stays open, as the changes would otherwise be lost.
        platform::SuiteApplication::ReportError(error);
        close = false;
    }
    if (!close) {
        event->ignore();
        return;
    }
    // The settings are written now, while a failure can still be shown; the destructor then
    // has nothing left to write.
    try {
        FormDestroy();
    } catch (const std::exception& error) {
        // Unlike a failed save of the sheet, this does not stop the close: the error is shown and
        // the window goes.
        platform::SuiteApplication::ReportError(error);
    }
    event->accept();
}

void TCollavoForm::FormDestroy() {
    if (destroyed_) return;
    // Set before the work starts, so the call from the destructor does nothing after closeEvent,
    // even if this one ends in an exception.
    destroyed_ = true;
    // A file that could not be read at start is left as it is (said then, once).
    if (keepSettingsFile_) {
        History.reset();
        return;
    }
    // Starts from the record read at the start, so that settings the window does not change are
    // written back with the values they had.
    Config s = Held;
    s.workDir = WorkDir;
    s.filter = Filter;
    s.printer = Printer;
    s.printFile = PrintFile;
    s.landscape = Blatt.Landscape;
    s.paperHeight = Blatt.PaperHeight;
    s.paperWidth = Blatt.PaperWidth;
    s.gridWidth = GridWidth;
    // A minimised or maximised window keeps the place and size it will go back to.
    const bool normal = !isMinimized() && !isMaximized();
    const QRect frame = normal ? geometry() : normalGeometry();
    const int menu = menuBar()->isVisible() ? menuBar()->height() : 0;
    // pos() counts the window frame and geometry() does not. move() takes a position with the
    // frame and resize() a size without it, so a normal window uses pos() for the place and
    // geometry() for the size; otherwise it would shift by the frame at each start.
    s.left = normal ? pos().x() : frame.left();
    s.top = normal ? pos().y() : frame.top();
    s.width = frame.width();
    s.height = frame.height() - menu;
    // The same codes as FormCreate reads: 0 normal, 1 minimised, 2 maximised.
    s.state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    s.defaultFont = Blatt.DefaultFont;
    // The settings and the history of sheet files go into the file in one replace.
    platform::ProfileFile ini(IniName);
    platform::ProfileUpdate update(ini);
    WriteConfig(ini, s, platform::SystemDecimalSeparator());
    // The entries go through the same ini object as the settings and before Commit, so that both
    // belong to one update.
    if (History) {
        History->SaveToIni(ini, QStringLiteral("Files"), true);
        History.reset();
    }
    update.Commit();
}

bool TCollavoForm::event(QEvent* event) {
    // FormActivate runs before the base class sees the event. The event is passed on even after an
    // error, since Qt needs it for its own handling of the window.
    if (event->type() == QEvent::WindowActivate) {
        try {
            FormActivate();
        } catch (const std::exception& error) {
            platform::SuiteApplication::ReportError(error);
        }
    }
    return QMainWindow::event(event);
}

// Keys have three uses. During a print run Escape ends the run and other keys are dropped; while a
// box is being placed they go to FormKeyDown; at other times Qt handles them as usual.
void TCollavoForm::keyPressEvent(QKeyEvent* event) {
    if (run_->Running()) {
        if (event->key() == Qt::Key_Escape) run_->End();
        return;
    }
    if (!Placing()) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    FormKeyDown(event->key());
}

// Takes the name from Blatt.SheetFile and shows it without its directory, so it is called after a
// sheet has been loaded or written, not before.
void TCollavoForm::SetCaption() {
    setWindowTitle(kCaption + QStringLiteral(" [") + QFileInfo(Text(Blatt.SheetFile)).fileName() +
                   QStringLiteral("]"));
}

// Needed after each change of Blatt.Landscape, because the toolbar buttons and a loaded sheet
// change the orientation without touching the menu entries.
void TCollavoForm::CheckOrientation() {
    QuerItem->setChecked(Blatt.Landscape);
    HochItem->setChecked(!Blatt.Landscape);
}

QString TCollavoForm::ShortName(const std::string& fileName) const {
    return Text(common::ShortenPath(fileName, 20));
}

void TCollavoForm::EndBtnClick() {
    close();
}

// ---- Boxes -------------------------------------------------------------------------------

void TCollavoForm::InsertBtnClick() {
    platform::FileRequest request;
    request.title = QStringLiteral("EPS-Datei auswählen");
    request.directory = Text(Blatt.LastEpsFile.empty() ? WorkDir : DirectoryOf(Blatt.LastEpsFile));
    // Proposes the files that share the last one's name: after "/x/fig.a.eps" the dialog starts in
    // "/x" with "fig.a.*", since completeBaseName drops just the last suffix.
    if (!Blatt.LastEpsFile.empty())
        request.fileName =
            QFileInfo(Text(Blatt.LastEpsFile)).completeBaseName() + QStringLiteral(".*");
    request.filter = Text(Filter);
    request.defaultSuffix = QStringLiteral("eps");
    request.mustExist = true;
    request.parent = this;
    const QStringList chosen = platform::Dialogs().openFiles(request);
    if (chosen.isEmpty()) return;
    WindowMessages messages;
    const int index = InsertEpsFile(Blatt, Bytes(chosen.first()), messages);
    // A negative index means that no box was added, so there is nothing to place.
    if (index < 0) return;
    StartPlacing(index, true);
}

// No value means that the dialog was cancelled; an empty string is a real answer. The text goes in
// and out as UTF-8, not through Bytes and Text, which are for file names.
std::optional<std::string> TCollavoForm::AskText(const QString& caption,
                                                 const std::string& preset) {
    platform::InputRequest request;
    request.caption = caption;
    request.prompt = QStringLiteral("Text:");
    request.value = QString::fromUtf8(preset.c_str());
    request.parent = this;
    const std::optional<QString> text = platform::Dialogs().input(request);
    if (!text) return std::nullopt;
    return text->toUtf8().toStdString();
}

void TCollavoForm::InsertTextItemClick() {
    const std::optional<std::string> text =
        AskText(QStringLiteral("Text einfügen"), Blatt.LastText);
    if (!text) return;
    PlotTextMeasure measure(Plot);
    const int index = InsertTextItem(Blatt, *text, measure);
    StartPlacing(index, true);
}

// Reads the boxes' files again. The previews are dropped first, so that the repaint at the end
// cannot show pictures of the old files.
void TCollavoForm::UpdateBtnClick() {
    if (previews_) previews_->Clear();  // the files may have changed
    WindowMessages messages;
    // MovingIndex is passed by address because refreshing can change which index the box being
    // placed has. If it comes back negative there is no such box, and the placing flags are
    // cleared to match.
    RefreshBoxes(Blatt, messages, &MovingIndex);
    if (MovingIndex < 0) {
        NewBoxMoving = false;
        CopyMoving = false;
    }
    Repaint();
}

// ---- Settings commands -------------------------------------------------------------------

void TCollavoForm::EpsPfadItemClick() {
    if (!verzDialog_) return;
    QString dir = Text(WorkDir);
    if (verzDialog_->ExecutePos(QStringLiteral("Verzeichnis mit EPS-Dateien"), QString(), dir, -1,
                                -1))
        WorkDir = Bytes(dir);
}

void TCollavoForm::FilterItemClick() {
    if (!filterDialog_) return;
    QString filter = Text(Filter);
    if (filterDialog_->Execute(QStringLiteral("Dateitypen"), filter)) Filter = Bytes(filter);
}

// After a change of the paper the steps keep this order: menu marks, SetupView, FormResize, then
// Repaint, so that drawing comes last and sees the new layout. The paper commands and OpenSheet do
// the same.
void TCollavoForm::HochItemClick() {
    Blatt.Landscape = false;
    CheckOrientation();
    SetupView();
    FormResize();
    Repaint();
}

void TCollavoForm::QuerItemClick() {
    Blatt.Landscape = true;
    CheckOrientation();
    SetupView();
    FormResize();
    Repaint();
}

void TCollavoForm::A4FormItemClick() {
    Blatt.PaperWidth = 21.0;
    Blatt.PaperHeight = 29.6;
    SetupView();
    FormResize();
    Repaint();
}

void TCollavoForm::IndiItemClick() {
    if (sizeDialog_) {
        common::TPaperSize size{Blatt.PaperWidth, Blatt.PaperHeight};
        // A paper of no size cannot be shown or printed; such an answer is not taken.
        if (sizeDialog_->Execute(kCaption, QStringLiteral("Papiergröße"), size) && size.Width > 0 &&
            size.Height > 0) {
            Blatt.PaperWidth = size.Width;
            Blatt.PaperHeight = size.Height;
        }
    }
    SetupView();
    FormResize();
    Repaint();
}

void TCollavoForm::BoxsizeItemClick() {
    if (!sizeDialog_) return;
    common::TPaperSize size{Blatt.StdBoxSize.x, Blatt.StdBoxSize.y};
    if (sizeDialog_->Execute(kCaption, QStringLiteral("Boxgröße"), size))
        Blatt.StdBoxSize = {size.Width, size.Height};
}

void TCollavoForm::RasterItemClick() {
    if (!numberDialog_) return;
    // The dialog works on GridWidth itself, within 1 to 25. After a cancel the function returns
    // before GridStep is touched.
    if (!numberDialog_->AskNumber(kCaption, QStringLiteral("Raster in mm:"), -1, GridWidth,
                                  IncrementMode::Fixed, 1, 25, 1, -1))
        return;
    GridStep = GridWidth * 10;
    Repaint();
}

void TCollavoForm::PSFontItemClick() {
    // Works directly on the sheet's default font, which FormDestroy writes to the settings as the
    // default for the next start.
    if (fontDialog_) fontDialog_->Execute(Blatt.DefaultFont);
}

// Takes 0 for the file or 1 to 4 for a port, the same numbers as the index of PrinterItems.
void TCollavoForm::SelectPrinter(int printer) {
    Printer = printer;
    for (int n = 0; n <= 4; ++n) PrinterItems[n]->setChecked(n == printer);
    ShowOutputTarget();
}

// The text depends on Printer, WorkDir and PrintFile. SelectPrinter and PrintBtnClick call this
// after changing one of them, and FormActivate calls it on each activation.
void TCollavoForm::ShowOutputTarget() {
    StatusText->setText(Text(OutputTargetText(Printer, PrintFileName(WorkDir, PrintFile))));
}

void TCollavoForm::InfoClick() {
    common::InfoMsg(QStringLiteral("Info"),
                    QStringLiteral("Collavo - Vers. ") + QLatin1String(kVersion) +
                        QStringLiteral("\n© die Entwickler der Drucksuite"),
                    this);
}

// ---- Sheet files and printing ------------------------------------------------------------

void TCollavoForm::SaveItemClick() {
    if (Blatt.SheetFile.empty()) {
        SaveAsBtnClick();
        return;
    }
    WriteSheet(Blatt.SheetFile);
}

void TCollavoForm::SaveAsBtnClick() {
    platform::FileRequest request;
    request.title = QStringLiteral("Lade Blatt");
    request.directory = Text(WorkDir);
    // Proposes the name of the last EPS file for the sheet: "/x/fig.eps" gives "fig", and the
    // dialog has "kvd" as its default suffix. Without an EPS file the field stays empty.
    request.fileName = QFileInfo(Text(Blatt.LastEpsFile)).completeBaseName();
    request.filter = QStringLiteral("Blattdaten|*.kvd");
    request.defaultSuffix = QStringLiteral("kvd");
    request.parent = this;
    const std::optional<QString> chosen = platform::Dialogs().saveFile(request);
    if (!chosen) return;
    History->AddEntry(*chosen);
    WriteSheet(Bytes(*chosen));
    SetCaption();
}

// Asks before a changed sheet is replaced; true when the user may go on.
void TCollavoForm::AskToSave() {
    if (Blatt.Modified && common::ConfirmAt(QStringLiteral("Blatt speichern?"), -1, -1))
        SaveItemClick();
}

void TCollavoForm::LoadBtnClick() {
    AskToSave();
    platform::FileRequest request;
    request.title = QStringLiteral("Lade Blatt");
    request.directory = Text(Blatt.SheetFile.empty() ? WorkDir : DirectoryOf(Blatt.SheetFile));
    request.filter = QStringLiteral("Blattdaten|*.kvd|alle|*.*");
    request.defaultSuffix = QStringLiteral("kvd");
    request.mustExist = true;
    request.parent = this;
    const QStringList chosen = platform::Dialogs().openFiles(request);
    if (chosen.isEmpty()) return;
    // Entered after the sheet has opened, so a file that was refused does not get into the list.
    if (OpenSheet(chosen.first())) History->AddEntry(chosen.first());
}

// Handler of the history menu, set in FormCreate. A file that no longer exists is reported and its
// entry removed, and the window keeps its sheet.
void TCollavoForm::LoadDataListClick(const QString& fileName) {
    AskToSave();
    if (!QFileInfo::exists(fileName)) {
        platform::MessageRequest request;
        request.text = QStringLiteral("Datei:") + fileName + QStringLiteral(" nicht gefunden!");
        request.type = platform::MsgType::Information;
        request.parent = this;
        platform::Dialogs().message(request);
        History->RemoveEntry(fileName);
        return;
    }
    if (OpenSheet(fileName)) History->AddEntry(fileName);
}

// Replaces the sheet by the one in the file and returns false, with the old sheet untouched, if
// the file cannot be used. The history is left to the callers.
bool TCollavoForm::OpenSheet(const QString& fileName) {
    const std::string name = Bytes(fileName);
    // A file that cannot be read would load as an empty sheet, and the next save would then
    // replace it: it is reported instead, and the window keeps its sheet and its file name.
    const std::string problem = SheetFileProblem(name, common::ShortenPath(name, 20));
    if (!problem.empty()) {
        common::ErrorMsg(Text(problem));
        return false;
    }
    // Text sizes depend on the plot, so loading is given a measure built on the window's Plot, as
    // inserting a text is.
    PlotTextMeasure measure(Plot);
    LoadSheet(Blatt, name, measure);
    SetCaption();
    // A box being placed went with the old sheet.
    MovingIndex = -1;
    NewBoxMoving = false;
    CopyMoving = false;
    CheckOrientation();
    SetupView();
    FormResize();
    Repaint();
    return true;
}

void TCollavoForm::WriteSheet(const std::string& fileName) {
    SaveSheet(Blatt, fileName, platform::SystemDecimalSeparator());
}

void TCollavoForm::PrintBtnClick() {
    common::print::OutputTarget target;
    // Names the settings file as one that the output must not overwrite, whatever file name the
    // user types below.
    target.protectedFiles = {IniName};
    std::string destination;
    if (Printer != 0) {
        destination = "LPT" + std::to_string(Printer);
        if (!common::ConfirmAt(
                QStringLiteral("Ausdruck auf ") + Text(destination) + QStringLiteral(" starten?"),
                -1, -1))
            return;
        // The menu offers 0 to 4, but FormCreate takes the number from the settings without a
        // check. A 7 would be asked about as "LPT7" and then end here with the write error, before
        // a target is made.
        if (Printer < 1 || Printer > 4) {
            // There is no such port to open.
            common::ErrorMsg(Text(WriteErrorMessage(destination)));
            return;
        }
        target.printer = Printer;
        target.portsDir = PortsDir;
    } else {
        platform::InputRequest request;
        request.caption = QStringLiteral("Druckausgabe");
        request.prompt = QStringLiteral("Dateiname");
        request.value = Text(PrintFile);
        request.parent = this;
        const std::optional<QString> answer = platform::Dialogs().input(request);
        if (!answer) return;
        // The answer is kept as typed, to be proposed next time and written to the settings. The
        // path for this run is worked out from it and WorkDir in the next line.
        PrintFile = Bytes(*answer);
        target.file = PrintFileName(WorkDir, PrintFile);
        ShowOutputTarget();
    }
    StartPrint(target);
}

// Starts the print job and returns while it is running; PrintFinished does the rest. A second call
// during a run does nothing.
void TCollavoForm::StartPrint(const common::print::OutputTarget& target) {
    if (run_->Running()) return;
    closeAfterPrint_ = false;
    // Toolbar, view and menu are locked for the run, but the window itself is not, so that
    // keyPressEvent still gets Escape and closeEvent the wish to close.
    centralWidget()->setEnabled(false);
    menuBar()->setEnabled(false);
    common::print::Notice notice;
    notice.text = Blatt.SheetFile.empty() ? std::string("[unbenannt]") : Blatt.SheetFile;
    notice.desc = "Blatt:";
    notice.caption = kPrintCaption;
    // For port 2 the line reads "wird auf LPT2 gedruckt!"; for a file the name of the output takes
    // the place of the port.
    notice.prompt = "wird auf " +
                    (target.printer != 0 ? "LPT" + std::to_string(target.printer)
                                         : common::print::OutputName(target)) +
                    " gedruckt!";
    notice.progress = -1;
    // Sheet, target and notice are captured by value and the window is not captured at all, so the
    // job works on the sheet as it was at the start and shares no state with the window. The side
    // is handed in by the run.
    run_->Start([sheet = Blatt, target, notice](common::RunSide& side) {
        common::print::RunNotice shown(side);
        shown.Show(notice);
        RunMessages messages(side);
        PrintSheet(sheet, target, messages, &side);
    });
}

void TCollavoForm::PrintFinished() {
    // Unlocked first, before the close and the possible exception below; otherwise a failed run,
    // or a close that the user cancels at the save question, would leave the window locked.
    centralWidget()->setEnabled(true);
    menuBar()->setEnabled(true);
    if (closeAfterPrint_) {
        // Cleared before close(), so that a close the user then cancels is not repeated after the
        // next run.
        closeAfterPrint_ = false;
        close();
        return;
    }
    // The error of the job is thrown again here, in the window's own code, and goes to the Guarded
    // handler connected in the constructor.
    if (const std::exception_ptr failure = run_->Failure()) std::rethrow_exception(failure);
}

}  // namespace collavo
