/*
 * Builds the program's main window, keeps its controls and the Settings struct in step, and starts
 * print runs from them. Construction creates the controls and reads the settings file; FormShow
 * then settles printer and paper size, which need the printer list; SetDialogs supplies the helper
 * dialogs and the print run. Handlers write printer, orientation, margins, filter and tab width
 * straight into Settings, while layout, character set and font stay in the controls and in
 * PrintFont until a request is made or the settings are saved. A run works on a snapshot of all
 * this, and its end comes back through RunFinished, which releases the window or completes a
 * delayed close.
 */
#include "lettrun/haupt_form.h"

#include "common/core/ini_file_ext.h"
#include "common/widgets/file_fields.h"
#include "common/widgets/filter_dialog.h"
#include "common/widgets/form_icons.h"
#include "common/widgets/history_list.h"
#include "common/widgets/messages.h"
#include "common/widgets/notice_window.h"
#include "common/widgets/print_run.h"
#include "common/widgets/radio_group.h"
#include "common/widgets/rand_dialog.h"
#include "common/widgets/verz_dialog.h"
#include "lettrun/printers.h"
#include "lettrun/version.h"
#include "lettrun/window_print_environment.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/font_dialog.h"
#include "platform/form_scale.h"
#include "platform/special_folder.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace lettrun {
namespace {

// Settings and print requests hold std::string in the file system's encoding, the widgets hold
// QString. Bytes and Text are the two directions of that conversion and must stay a matching pair,
// or folder names would change on their way through the settings.
std::string Bytes(const QString& s) {
    return QFile::encodeName(s).toStdString();
}
QString Text(const std::string& s) {
    return QFile::decodeName(QByteArray::fromStdString(s));
}

const QString kTextPattern = QStringLiteral("*.txt");

// The character sets side by side, each as wide as its caption needs and the rest shared
// out: "Windows" is longer than the other two.
class UmlautGroup : public common::TRadioGroup {
public:
    using TRadioGroup::TRadioGroup;

protected:
    // The base class lays the buttons out first; its result supplies the left edge, the top and
    // the height, and just the horizontal split is redone. With a width of 211, a left edge of 5
    // and captions needing 80, 50 and 60, spare is (211 - 10 - 190) / 3 = 3, so the buttons become
    // 83, 53 and 63 wide and two pixels stay unused. When the captions need more than there is,
    // spare is 0 and each button keeps its own hint.
    void resizeEvent(QResizeEvent* event) override {
        TRadioGroup::resizeEvent(event);
        int needed = 0;
        for (int i = 0; i < Count(); ++i) needed += Button(i)->sizeHint().width();
        const QRect first = Button(0)->geometry();
        const int left = first.left();
        const int spare = std::max(0, width() - 2 * left - needed) / std::max(1, Count());
        int x = left;
        for (int i = 0; i < Count(); ++i) {
            const int w = Button(i)->sizeHint().width() + spare;
            Button(i)->setGeometry(x, first.top(), w, first.height());
            x += w;
        }
    }
};

}  // namespace

THauptForm::THauptForm(const std::string& programName, const std::string& settingsFolder,
                       QWidget* parent)
    : TProgramForm(parent), programName_(programName), settingsFolder_(settingsFolder) {
    setWindowTitle(QStringLiteral("Lettrun"));
    QFont f = font();
    f.setBold(true);
    // Set before CreateControls, because the form scale there is worked out from font().
    setFont(f);
    CreateControls();
    // Needs the controls in place: it selects items in both radio groups and hands the settings
    // file to Fields.
    FormCreate();
}

THauptForm::~THauptForm() {
    // Called from this destructor and not left to the base class: a virtual call made from here
    // still reaches this class's FormDestroy, and the members and child widgets it reads still
    // exist.
    DestroyForm();
}

// Creates the widgets as children of the form or of a panel or group inside it, so Qt deletes them
// with their parent. Positions are design units that the scale converts for the actual font. No
// settings have been read at this point; the selections made here are plain starting values that
// FormCreate and FormShow replace.
void THauptForm::CreateControls() {
    const platform::FormScale s(platform::kSansSerifBold8, font());
    s.FixClientSize(this, 365, 279);
    auto name = [](QWidget* w, const char* n) { w->setObjectName(QString::fromLatin1(n)); };
    auto pictureButton = [&](const QIcon& icon, const QString& hint, int left, int top, int w,
                             int h) {
        auto* button = new QToolButton(this);
        button->setIcon(icon);
        button->setToolTip(hint);
        s.Place(button, left, top, w, h);
        // Read from the button's size, so it has to follow Place; it leaves three pixels around
        // the icon on each side.
        button->setIconSize(button->size() - QSize(6, 6));
        return button;
    };
    // Makes a display field: the line edit takes no input and no focus, and the panel around it
    // draws the frame. Both pointers are passed by reference because the lambda fills in the
    // form's members.
    auto sunkenField = [&](QFrame*& panel, QLineEdit*& field, int left, int top, int w, int h) {
        panel = new QFrame(this);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        s.Place(panel, left, top, w, h);
        field = new QLineEdit(panel);
        field->setFrame(false);
        field->setReadOnly(true);
        field->setFocusPolicy(Qt::NoFocus);
        // Taken from the panel's size once, after Place; there is no layout that would adjust it
        // later.
        field->setGeometry(panel->rect().adjusted(3, 2, -3, -2));
        field->setStyleSheet(QStringLiteral("background: transparent"));
    };

    Label1 = new QLabel(QStringLiteral("Verzeichnis:"), this);
    name(Label1, "Label1");
    s.Place(Label1, 10, 10, 78, 21);
    VerzEdit = new common::THistoryCombo(this, common::THistoryVariant::Lettrun());
    name(VerzEdit, "VerzEdit");
    VerzEdit->SetMaxItems(15);
    s.Place(VerzEdit, 90, 10, 231, 21);
    Label1->setBuddy(VerzEdit);
    VerzWahlBtn = pictureButton(style()->standardIcon(QStyle::SP_DirIcon),
                                QStringLiteral("Verzeichnis suchen"), 330, 10, 24, 24);
    name(VerzWahlBtn, "VerzWahlBtn");

    Label2 = new QLabel(QStringLiteral("Dateiname:"), this);
    name(Label2, "Label2");
    s.Place(Label2, 10, 45, 78, 21);
    FileEdit = new common::THistoryCombo(this, common::THistoryVariant::Lettrun());
    name(FileEdit, "FileEdit");
    FileEdit->SetMaxItems(15);
    FileEdit->setToolTip(QStringLiteral("Dateiname, Liste oder Jokerzeichen"));
    s.Place(FileEdit, 90, 45, 201, 21);
    Label2->setBuddy(FileEdit);
    FileBtn = pictureButton(style()->standardIcon(QStyle::SP_DialogOpenButton),
                            QStringLiteral("Datei suchen"), 300, 45, 24, 24);
    name(FileBtn, "FileBtn");
    btnFilter = pictureButton(common::FilterIcon(), QStringLiteral("Dateifilter"), 330, 45, 24, 24);
    name(btnFilter, "btnFilter");

    LayoutRG = new common::TRadioGroup(QStringLiteral("Layout"),
                                       {QStringLiteral(" ohne Kopf"), QStringLiteral(" mit Kopf"),
                                        QStringLiteral(" nur Seitenzahl")},
                                       1, this);
    name(LayoutRG, "LayoutRG");
    s.Place(LayoutRG, 10, 75, 126, 91);
    // The third item, " UTF-8", is this system's addition for the texts of today.
    UmlautRG = new UmlautGroup(
        QStringLiteral("Umlaute"),
        {QStringLiteral("Windows"), QStringLiteral(" DOS"), QStringLiteral(" UTF-8")}, 3, this);
    name(UmlautRG, "UmlautRG");
    s.Place(UmlautRG, 145, 75, 211, 46);

    sunkenField(Panel2, PFont, 145, 130, 211, 26);
    name(Panel2, "Panel2");
    name(PFont, "PFont");

    EinstellBtn = pictureButton(common::PrinterSetupIcon(), QStringLiteral("Drucker einrichten"),
                                145, 165, 31, 31);
    name(EinstellBtn, "EinstellBtn");
    DruckBtn = new QPushButton(common::PrinterIcon(), QStringLiteral("Drucken"), this);
    name(DruckBtn, "DruckBtn");
    DruckBtn->setToolTip(QStringLiteral("Druck starten"));
    DruckBtn->setCheckable(true);  // stays down while a print runs
    s.Place(DruckBtn, 185, 165, 171, 31);
    DruckBtn->setIconSize(QSize(s(24), s(24)));

    FormatGB = new QGroupBox(QStringLiteral("Format"), this);
    name(FormatGB, "FormatGB");
    s.Place(FormatGB, 10, 175, 126, 56);
    HochImg = new QLabel(FormatGB);
    name(HochImg, "HochImg");
    HochImg->setPixmap(common::SheetPicture(false, s(28)));
    HochImg->setGeometry(QRect(s(8), s(20), s(28), s(28)));
    // RBH and RBQ share FormatGB as parent, which makes them exclude each other: checking one
    // releases the other. ShowFormat relies on this and never unchecks a button.
    RBH = new QRadioButton(FormatGB);
    name(RBH, "RBH");
    RBH->setToolTip(QStringLiteral("Hochformat"));
    RBH->setGeometry(QRect(s(38), s(26), s(20), s(17)));
    QuerImg = new QLabel(FormatGB);
    name(QuerImg, "QuerImg");
    QuerImg->setPixmap(common::SheetPicture(true, s(28)));
    QuerImg->setGeometry(QRect(s(66), s(20), s(28), s(28)));
    RBQ = new QRadioButton(FormatGB);
    name(RBQ, "RBQ");
    RBQ->setToolTip(QStringLiteral("Querformat"));
    RBQ->setGeometry(QRect(s(96), s(26), s(20), s(17)));
    RBH->setChecked(true);

    FontBtn =
        pictureButton(common::FontIcon(), QStringLiteral("Druckfont auswählen"), 145, 205, 26, 26);
    name(FontBtn, "FontBtn");
    TabBtn = pictureButton(common::TabIcon(), QStringLiteral("Tabweite setzen"), 180, 205, 26, 26);
    name(TabBtn, "TabBtn");
    RandBtn =
        pictureButton(common::MarginsIcon(), QStringLiteral("Ränder einstellen"), 215, 205, 26, 26);
    name(RandBtn, "RandBtn");
    InfoBtn = pictureButton(style()->standardIcon(QStyle::SP_MessageBoxInformation),
                            QStringLiteral("Info"), 250, 205, 26, 26);
    name(InfoBtn, "InfoBtn");
    EndeBtn = new QPushButton(common::ExitIcon(), QStringLiteral("Ende"), this);
    name(EndeBtn, "EndeBtn");
    EndeBtn->setToolTip(QStringLiteral("Programm beenden"));
    s.Place(EndeBtn, 285, 205, 69, 26);

    sunkenField(Panel1, Drucker, 10, 240, 346, 27);
    name(Panel1, "Panel1");
    name(Drucker, "Drucker");

    // Takes both combo boxes, so it can be created only after them.
    Fields = new common::TFileFields(VerzEdit, FileEdit, kTextPattern, ' ', this);
    connect(VerzWahlBtn, &QToolButton::clicked, this,
            platform::Guarded([this] { VerzWahlBtnClick(); }));
    connect(FileBtn, &QToolButton::clicked, this, platform::Guarded([this] { FileBtnClick(); }));
    connect(btnFilter, &QToolButton::clicked, this,
            platform::Guarded([this] { btnFilterClick(); }));
    connect(EinstellBtn, &QToolButton::clicked, this,
            platform::Guarded([this] { EinstellBtnClick(); }));
    connect(DruckBtn, &QPushButton::clicked, this, platform::Guarded([this] { DruckBtnClick(); }));
    // Both buttons lead to one handler. It is bound to clicked, which setChecked does not emit, so
    // ShowFormat can set the buttons without setting off RBHClick.
    connect(RBH, &QRadioButton::clicked, this, platform::Guarded([this] { RBHClick(); }));
    connect(RBQ, &QRadioButton::clicked, this, platform::Guarded([this] { RBHClick(); }));
    connect(FontBtn, &QToolButton::clicked, this, platform::Guarded([this] { FontBtnClick(); }));
    connect(TabBtn, &QToolButton::clicked, this, platform::Guarded([this] { TabBtnClick(); }));
    connect(RandBtn, &QToolButton::clicked, this, platform::Guarded([this] { RandBtnClick(); }));
    connect(InfoBtn, &QToolButton::clicked, this, platform::Guarded([this] { InfoBtnClick(); }));
    connect(EndeBtn, &QPushButton::clicked, this, platform::Guarded([this] { EndeBtnClick(); }));

    LayoutRG->SetItemIndex(0);
    UmlautRG->SetItemIndex(0);
}

// May be called again: the former print run is deleted and a new one made for the given notice
// window. A null dialog turns its button into a no-op, and without a notice window there is no
// run, so DruckBtnClick prints nothing.
void THauptForm::SetDialogs(common::TVerzDialog* verzDialog, common::THinweis* hinweis,
                            common::TRandDialog* randDialog, common::TFilterDialog* filterDialog,
                            common::print::MillisecondClock runClock) {
    verzDialog_ = verzDialog;
    hinweis_ = hinweis;
    randDialog_ = randDialog;
    filterDialog_ = filterDialog;
    delete run_;
    run_ = nullptr;
    if (!hinweis_) return;
    run_ = new common::TPrintRun(*hinweis_, std::move(runClock), this);
    connect(run_, &common::TPrintRun::Finished, this, platform::Guarded([this] { RunFinished(); }));
}

// A close during a run is refused for now: the run is told to end and closeAfterRun_ remembers the
// wish. RunFinished then calls close() again, and this time the event goes on to the base class.
void THauptForm::closeEvent(QCloseEvent* event) {
    if (run_ && run_->Running()) {
        run_->End();
        closeAfterRun_ = true;
        event->ignore();
        return;
    }
    common::TProgramForm::closeEvent(event);
}

void THauptForm::FormCreate() {
    const std::string folder =
        settingsFolder_.empty() ? platform::DocumentsFolder() : settingsFolder_;
    IniFileName = SettingsFileName(folder, programName_);
    Settings = ReadConfig(IniFileName);
    // A settings file that was read with a problem is left as it is: Fields is not given the file
    // below, and FormDestroy writes nothing. The values in Settings are still used for this
    // session.
    keepSettingsFile_ = !Settings.problem.empty();
    if (keepSettingsFile_) common::ErrorMsg(Text(Settings.problem));
    // The qualified name is needed, since the member PrintFont hides the free function of the same
    // name.
    PrintFont = lettrun::PrintFont(Settings);
    UmlautRG->SetItemIndex(Settings.charset);
    LayoutRG->SetItemIndex(Settings.layout);
    if (keepSettingsFile_) return;
    Fields->SetIniFile(Text(IniFileName));
}

void THauptForm::FormShow() {
    Printers = PrinterNames();
    // The saved index may no longer match the printers of today. With a saved 3 and a list of two,
    // it becomes -1, which stands for no choice, and the next line puts the default printer in its
    // place.
    if (Settings.prtIndex < -1 || Settings.prtIndex >= Printers.size()) Settings.prtIndex = -1;
    if (Settings.prtIndex == -1) Settings.prtIndex = DefaultPrinterIndex(Printers);
    // "PDF" is always there, so there is always a printer to print on.
    DruckBtn->setEnabled(!Printers.isEmpty());
    // Follows the lines that settle prtIndex, because the paper size is asked for by printer name.
    GetPaperSize();
    // Without a history yet, the window starts on the text files of the current directory.
    if (VerzEdit->count() > 0)
        VerzEdit->setCurrentIndex(0);
    else
        VerzEdit->setEditText(QDir::currentPath() + '/');
    if (FileEdit->count() > 0)
        FileEdit->setCurrentIndex(0);
    else
        FileEdit->setEditText(kTextPattern);
    ShowFormat();
    Drucker->setText(PrinterName());
    ShowFont();
}

// Brings back into Settings what lives elsewhere while the window is open: the font in PrintFont,
// character set and layout in their radio groups. The other values were stored by their handlers
// at once.
void THauptForm::FormDestroy() {
    if (keepSettingsFile_) return;
    Settings.font = Bytes(PrintFont.family());
    Settings.fontSize = PrintFont.pointSize();
    Settings.charset = UmlautRG->ItemIndex();
    Settings.layout = LayoutRG->ItemIndex();
    // The settings and both histories go to disk as one replace of the file.
    common::TIniFileExt ini(IniFileName);
    platform::ProfileUpdate update(ini);
    WriteConfig(ini, Settings);
    Fields->SaveInto(ini);
    update.Commit();
}

// Falls back to the PDF printer for an index outside the list. That is also the answer before
// FormShow has filled Printers.
QString THauptForm::PrinterName() const {
    if (Settings.prtIndex < 0 || Settings.prtIndex >= Printers.size())
        return QString::fromLatin1(kPdfPrinter);
    return Printers.at(Settings.prtIndex);
}

void THauptForm::ShowFormat() {
    if (Settings.orientation == 1)
        RBQ->setChecked(true);
    else
        RBH->setChecked(true);
}

// Keeps the size in members, from which MakePrintRequest reads it. It therefore has to run again
// after each change of printer or orientation, as FormShow, RBHClick and EinstellBtnClick do.
void THauptForm::GetPaperSize() {
    const auto [w, h] = lettrun::GetPaperSize(PrinterName(), Settings.orientation);
    PaperWidth = w;
    PaperHeight = h;
}

void THauptForm::ShowFont() {
    PFont->setText(PrintFont.family() + ' ' + QString::number(PrintFont.pointSize()) +
                   QStringLiteral(" pt"));
}

void THauptForm::RBHClick() {
    Settings.orientation = RBQ->isChecked() ? 1 : 0;
    GetPaperSize();
}

// Does nothing while the print button is down, that is, during a run. The request starts from the
// current state, and the three calls at the end run without a chosen setup too, where they just
// show the unchanged values again.
void THauptForm::EinstellBtnClick() {
    if (DruckBtn->isChecked()) return;
    platform::PrinterSetupRequest request;
    request.printers = Printers;
    request.printer = PrinterName();
    request.filePrinter = QString::fromLatin1(kPdfPrinter);
    request.pdfDir = Text(PdfFolder());
    request.orientation = Settings.orientation;
    request.parent = this;
    if (const std::optional<platform::PrinterSetup> setup =
            platform::Dialogs().printerSetup(request)) {
        // A printer name that is not in the list gives -1 and leaves the former choice standing.
        const int i = static_cast<int>(Printers.indexOf(setup->printer));
        if (i >= 0) Settings.prtIndex = i;
        // Maps whatever is not 0 to 1, so Settings holds one of the two values that ShowFormat and
        // the margins distinguish.
        Settings.orientation = setup->orientation == 0 ? 0 : 1;
        // The documents folder stays the default as long as the user keeps it.
        if (setup->printer == request.filePrinter && setup->pdfDir != request.pdfDir)
            Settings.pdfDir = Bytes(setup->pdfDir);
    }
    GetPaperSize();
    ShowFormat();
    Drucker->setText(PrinterName());
}

// An empty setting means the documents folder, looked up at each call and not stored, so the
// default follows that folder if it moves.
std::string THauptForm::PdfFolder() const {
    return Settings.pdfDir.empty() ? platform::DocumentsFolder() : Settings.pdfDir;
}

void THauptForm::RandBtnClick() {
    if (!randDialog_) return;
    // A reference into Settings, to the margins of the current orientation. The dialog works on
    // copies, so leaving it without accepting changes nothing; the order left, top, right, bottom
    // must be the same on the way in and out. The feed is one value for both orientations.
    Margins& m = Settings.MarginsFor(Settings.orientation);
    common::TMargins copy{m.left, m.top, m.right, m.bottom};
    double feed = Settings.topLine;
    if (!randDialog_->Execute(PrinterName(), copy, feed)) return;
    m = Margins{copy[0], copy[1], copy[2], copy[3]};
    Settings.topLine = feed;
}

// The size limits bound what the dialog offers. As an example of the family rule below: if the
// settings name a font A that is not installed and B prints in its place, accepting B keeps the
// name A, while choosing a third family C stores C.
void THauptForm::FontBtnClick() {
    platform::FontRequest request;
    request.font = PrintFont;
    request.minSize = kMinFontSize;
    request.maxSize = kMaxFontSize;
    request.parent = this;
    std::optional<QFont> chosen = platform::Dialogs().font(request);
    if (!chosen) return;
    // The dialog shows a family that is not installed as the one that prints in its place;
    // kept as it is, the family keeps the name the settings give it.
    if (chosen->family() == platform::ResolvedFamily(PrintFont))
        chosen->setFamily(PrintFont.family());
    PrintFont = *chosen;
    ShowFont();
}

// Asks until the text is a whole number: " 8 " is taken as 8, "abc" or an empty text brings the
// error message and the box again with the stored width. The range is not checked here; ExpandTabs
// counts a width below 1 as 1.
void THauptForm::TabBtnClick() {
    for (;;) {
        platform::InputRequest request;
        request.caption = QStringLiteral("Tabweite");
        request.prompt = QStringLiteral("Anzahl der Zeichen:");
        request.value = QString::number(Settings.tabSpace);
        request.parent = this;
        // Cancel hands back the text the box started with: the width stays.
        const QString text = platform::Dialogs().input(request).value_or(request.value);
        bool ok = false;
        const int width = text.trimmed().toInt(&ok);
        if (ok) {
            Settings.tabSpace = width;
            return;
        }
        common::ErrorMsg(QStringLiteral("Eingabefehler!"));
    }
}

// The dialog edits a copy, which is stored only when it is accepted; FileBtnClick picks it up the
// next time it opens.
void THauptForm::btnFilterClick() {
    if (!filterDialog_) return;
    QString filter = Text(Settings.filter);
    if (filterDialog_->Execute(QStringLiteral("Dateitypen"), filter))
        Settings.filter = Bytes(filter);
}

void THauptForm::FileBtnClick() {
    platform::FileRequest request;
    request.title = QStringLiteral("Text-Dateien auswählen");
    request.filter = Text(Settings.filter);
    request.defaultSuffix = QStringLiteral("ps");
    request.parent = this;
    Fields->ChooseFiles(request);
}

// Has to come after FormShow, which fills both fields itself and would replace the names taken
// here.
void THauptForm::TakeFiles(const QStringList& files) {
    Fields->TakeFiles(files);
}

void THauptForm::VerzWahlBtnClick() {
    if (verzDialog_)
        Fields->ChooseDirectory(*verzDialog_, QStringLiteral("Verzeichnis für Text-Dateien"));
}

// Works on a copy of Settings and lays the current state of the controls over it, because charset,
// layout and font size in Settings are brought up to date only in FormDestroy. The font itself is
// not part of this; DruckBtnClick passes it in the PrinterChoice.
PrintRequest THauptForm::MakePrintRequest() const {
    Config c = Settings;
    c.charset = UmlautRG->ItemIndex();
    c.layout = LayoutRG->ItemIndex();
    c.fontSize = PrintFont.pointSize();
    PrintRequest request = MakeRequest(c, PrinterName());
    // Replaces the paper size in the request with the one GetPaperSize stored, so the printer is
    // not asked again here.
    request.layout.paperWidth = PaperWidth;  // as last fetched
    request.layout.paperHeight = PaperHeight;
    request.fileList = Bytes(FileEdit->currentText());
    request.directory = Bytes(VerzEdit->currentText());
    request.window = WindowPos{pos().x(), pos().y()};
    return request;
}

void THauptForm::DruckBtnClick() {
    if (!run_ || run_->Running()) {
        // A click on the button of a run going on leaves it down.
        DruckBtn->setChecked(run_ && run_->Running());
        return;
    }
    DruckBtn->setChecked(true);
    PrinterChoice choice;
    choice.printer = PrinterName();
    choice.orientation = Settings.orientation;
    choice.pdfDir = PdfFolder();
    choice.font = PrintFont;
    // Taken before the controls are disabled: the focus leaving a field may change the fields.
    PrintRequest request = MakePrintRequest();
    controls_.Disable(common::ChildControls(this));
    // The function owns its request and choice and captures nothing of the form, so changes to
    // Settings or the fields cannot reach a run that has started.
    run_->Start([request = std::move(request), choice](common::RunSide& side) {
        WindowPrintEnvironment environment(side, choice);
        RunPrintLoop(request, environment);
    });
}

// Restores the controls first, whatever the outcome. If a close was waiting, its flag is cleared
// and the window closes without the failure being reported; otherwise a failure of the run is
// rethrown here, into the Guarded wrapper this handler is connected through.
void THauptForm::RunFinished() {
    controls_.Enable();
    DruckBtn->setChecked(false);
    if (closeAfterRun_) {
        closeAfterRun_ = false;
        close();
        return;
    }
    if (const std::exception_ptr failure = run_->Failure()) std::rethrow_exception(failure);
}

// Goes through closeEvent like any other way of closing the window.
void THauptForm::EndeBtnClick() {
    close();
}

void THauptForm::InfoBtnClick() {
    common::InfoMsg(QStringLiteral("Info"),
                    QStringLiteral("Lettrun - Vers. ") + QLatin1String(kVersion) +
                        QStringLiteral("\n© die Entwickler der Drucksuite"),
                    this);
}

}  // namespace lettrun
