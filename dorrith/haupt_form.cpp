/*
 * Lets the user choose PostScript files, an output and a layout, and prints them in a thread of
 * the run's own. The constructor builds the controls and then loads the settings; SetDialogs has
 * to follow before the buttons for printing, the directory and the paper size have any effect. A
 * click on print copies the controls into a PrintRequest, the run works on that copy, and
 * RunFinished takes the outcome back in the window's thread and corrects the file history by it.
 * FormDestroy writes the settings back.
 */
#include "dorrith/haupt_form.h"

#include "common/core/ini_file_ext.h"
#include "common/widgets/file_fields.h"
#include "common/widgets/form_icons.h"
#include "common/widgets/history_list.h"
#include "common/widgets/messages.h"
#include "common/widgets/notice_window.h"
#include "common/widgets/print_run.h"
#include "common/widgets/radio_group.h"
#include "common/widgets/verz_dialog.h"
#include "dorrith/print_loop.h"
#include "dorrith/settings.h"
#include "dorrith/version.h"
#include "dorrith/window_print_environment.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/form_scale.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>

namespace dorrith {
namespace {

// Texts of the pure code are the system's bytes; file names in them are UTF-8 here.
std::string Bytes(const QString& s) {
    return QFile::encodeName(s).toStdString();
}
QString Text(const std::string& s) {
    return QFile::decodeName(QByteArray::fromStdString(s));
}

const QString kPsPatterns = QStringLiteral("*.ps;*.eps");

}  // namespace

// CreateControls comes first because FormCreate writes the settings into the controls.
THauptForm::THauptForm(const std::string& programName, QWidget* parent)
    : TProgramForm(parent), programName_(programName) {
    setWindowTitle(QStringLiteral("Dorrith"));
    CreateControls();
    FormCreate();
}

THauptForm::~THauptForm() {
    DestroyForm();
    // The histories went into the same replace, or failed with it: not again, one by one.
    Fields->DropIniFile();
}

void THauptForm::CreateControls() {
    const platform::FormScale s(platform::kSystemFont13, font());
    s.FixClientSize(this, 353, 278);
    auto name = [](QWidget* w, const char* n) { w->setObjectName(QString::fromLatin1(n)); };
    auto pictureButton = [&](const QIcon& icon, const QString& hint, int left, int top, int size) {
        auto* button = new QToolButton(this);
        button->setIcon(icon);
        button->setToolTip(hint);
        s.Place(button, left, top, size, size);
        // Has to follow Place, because it reads the button's final size: a 24 pixel button gets an
        // 18 pixel icon.
        button->setIconSize(button->size() - QSize(6, 6));
        return button;
    };

    Label1 = new QLabel(QStringLiteral("Verzeichnis:"), this);
    name(Label1, "Label1");
    // The captions keep their design column but share the row of their field, centred on it.
    s.Place(Label1, 15, 10, 80, 24);
    VerzEdit = new common::THistoryCombo(this, common::THistoryVariant::Dorrith());
    name(VerzEdit, "VerzEdit");
    VerzEdit->SetMaxItems(15);
    s.Place(VerzEdit, 105, 10, 206, 24);
    Label1->setBuddy(VerzEdit);
    VerzWahlBtn = pictureButton(style()->standardIcon(QStyle::SP_DirIcon),
                                QStringLiteral("Verzeichnis wählen"), 320, 10, 24);
    name(VerzWahlBtn, "VerzWahlBtn");

    Label2 = new QLabel(QStringLiteral("Dateiname:"), this);
    name(Label2, "Label2");
    s.Place(Label2, 15, 45, 74, 24);
    FileEdit = new common::THistoryCombo(this, common::THistoryVariant::Dorrith());
    name(FileEdit, "FileEdit");
    FileEdit->SetMaxItems(15);
    s.Place(FileEdit, 105, 45, 206, 24);
    Label2->setBuddy(FileEdit);
    FileBtn = pictureButton(style()->standardIcon(QStyle::SP_DialogOpenButton),
                            QStringLiteral("Dateien auswählen"), 320, 45, 24);
    name(FileBtn, "FileBtn");

    LayoutRG = new common::TRadioGroup(
        QStringLiteral("Layout"), {QStringLiteral(" normal"), QStringLiteral(" 2 auf 1")}, 2, this);
    name(LayoutRG, "LayoutRG");
    s.Place(LayoutRG, 15, 75, 176, 46);
    Label3 = new QLabel(QStringLiteral("Kopien:"), this);
    name(Label3, "Label3");
    s.Place(Label3, 200, 95, 49, 16);
    KopEdit = new QSpinBox(this);
    name(KopEdit, "KopEdit");
    KopEdit->setRange(1, 255);
    KopEdit->setValue(1);
    s.Place(KopEdit, 265, 90, 46, 26);
    Label3->setBuddy(KopEdit);

    DuplexRG = new common::TRadioGroup(QStringLiteral("Duplex"),
                                       {QStringLiteral(" aus"), QStringLiteral(" ein")}, 2, this);
    name(DuplexRG, "DuplexRG");
    s.Place(DuplexRG, 15, 125, 176, 46);
    DruckBtn = new QPushButton(common::PrinterIcon(), QStringLiteral("Drucken"), this);
    name(DruckBtn, "DruckBtn");
    DruckBtn->setDefault(true);
    s.Place(DruckBtn, 205, 133, 139, 51);
    DruckBtn->setIconSize(QSize(s(32), s(32)));

    // The order of the items is tied to the switches in ShowPrinter and PrinterRGClick: the file
    // is item 2, between LPT2 and LPT3, while Printer numbers it 0. A moved or added item needs
    // both switches changed.
    PrinterRG = new common::TRadioGroup(
        QStringLiteral("Drucker"),
        {QStringLiteral(" LPT1"), QStringLiteral(" LPT2"), QStringLiteral(" Datei:"),
         QStringLiteral(" LPT3"), QStringLiteral(" LPT4")},
        2, this);
    name(PrinterRG, "PrinterRG");
    s.Place(PrinterRG, 15, 175, 176, 96);
    // The file name sits in the group's free third row, right of " Datei:".
    PrtFileEdit = new QLineEdit(PrinterRG);
    name(PrtFileEdit, "PrtFileEdit");
    // As a child of PrinterRG the field is placed relative to the group, so the group's own corner
    // (15, 175) is taken off: unscaled, (85, 242) becomes (70, 67).
    PrtFileEdit->setGeometry(s.Rect(85, 242, 96, 24).translated(-s(15), -s(175)));

    InfoBtn = pictureButton(style()->standardIcon(QStyle::SP_MessageBoxInformation),
                            QStringLiteral("Info"), 205, 200, 26);
    name(InfoBtn, "InfoBtn");
    FormatBtn = pictureButton(common::PaperSizeIcon(), QStringLiteral("Papiergröße"), 240, 200, 26);
    name(FormatBtn, "FormatBtn");
    Label4 = new QLabel(QStringLiteral("PS"), this);
    name(Label4, "Label4");
    QFont mark = font();
    mark.setPixelSize(s(32));
    mark.setBold(true);
    mark.setItalic(true);
    Label4->setFont(mark);
    s.PlaceAt(Label4, 285, 200);
    EndeBtn = new QPushButton(common::ExitIcon(), QStringLiteral("Ende"), this);
    name(EndeBtn, "EndeBtn");
    EndeBtn->setAutoDefault(true);  // Enter on the focused button ends, it does not print
    s.Place(EndeBtn, 205, 245, 141, 26);

    Fields = new common::TFileFields(VerzEdit, FileEdit, kPsPatterns, ';', this);
    Fields->OnFilesExit = [this] { FileEditExit(); };
    connect(VerzWahlBtn, &QToolButton::clicked, this,
            platform::Guarded([this] { VerzWahlBtnClick(); }));
    connect(FileBtn, &QToolButton::clicked, this, platform::Guarded([this] { FileBtnClick(); }));
    connect(PrinterRG, &common::TRadioGroup::Click, this,
            platform::Guarded([this] { PrinterRGClick(); }));
    connect(DruckBtn, &QPushButton::clicked, this, platform::Guarded([this] { DruckBtnClick(); }));
    connect(InfoBtn, &QToolButton::clicked, this, platform::Guarded([this] { InfoBtnClick(); }));
    connect(FormatBtn, &QToolButton::clicked, this,
            platform::Guarded([this] { FormatBtnClick(); }));
    connect(EndeBtn, &QPushButton::clicked, this, platform::Guarded([this] { EndeBtnClick(); }));

    LayoutRG->SetItemIndex(0);
    DuplexRG->SetItemIndex(0);
    PrinterRG->SetItemIndex(0);
}

// Creates the print run, which is given hinweis for its notices, and replaces one from an earlier
// call. With a null hinweis there is no run and DruckBtnClick does nothing; a null verzDialog or
// sizeDialog likewise leaves its button without effect.
void THauptForm::SetDialogs(common::TVerzDialog* verzDialog, common::TSizeDialog* sizeDialog,
                            common::THinweis* hinweis) {
    verzDialog_ = verzDialog;
    sizeDialog_ = sizeDialog;
    hinweis_ = hinweis;
    delete run_;
    run_ = nullptr;
    if (!hinweis_) return;
    run_ = new common::TPrintRun(*hinweis_, common::print::SteadyMilliseconds, this);
    connect(run_, &common::TPrintRun::Finished, this, platform::Guarded([this] { RunFinished(); }));
}

void THauptForm::FormCreate() {
    // Worked out once, from the directory at the start: the directory dialog moves the process's
    // current directory, so a later call could name another file.
    IniFileName = SettingsFileName(Bytes(QDir::currentPath()), programName_);
    const Config config = ReadConfig(IniFileName);
    // FormDestroy tests this flag and then writes nothing, so a file that ReadConfig objected to
    // keeps its content.
    keepSettingsFile_ = !config.problem.empty();
    if (keepSettingsFile_) common::ErrorMsg(Text(config.problem));
    LayoutRG->SetItemIndex(config.layout);
    DuplexRG->SetItemIndex(config.duplex);
    Printer = config.printer;  // 0..4: ReadConfig replaces what the group cannot show
    PrtFileEdit->setText(Text(config.printFile));
    Paper = {config.paperWidth, config.paperHeight};
    // The histories are neither loaded from nor saved into a file that is not settings.
    if (keepSettingsFile_) return;
    Fields->SetIniFile(Text(IniFileName));
}

// During a run the close is refused and turned into a request to end; RunFinished then calls
// close() again. Closing at once would take the form away while the run still reports to it.
void THauptForm::closeEvent(QCloseEvent* event) {
    if (run_ && run_->Running()) {
        run_->End();
        closeAfterRun_ = true;
        event->ignore();
        return;
    }
    common::TProgramForm::closeEvent(event);
}

// EndeBtn, while focused, handles Enter itself, as an auto-default QPushButton does, so the key
// does not arrive here. A focused tool button is clicked; otherwise Enter starts a print, unless
// DruckBtn is disabled.
void THauptForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Only a dialog gives its default button the Enter key by itself; the form does it here.
    if (auto* button = qobject_cast<QToolButton*>(focusWidget()))
        button->click();
    else if (DruckBtn->isEnabled())
        DruckBtn->click();
}

// Both fields start on their first history entry. FormCreate has only stored Printer, so
// ShowPrinter is needed to select its item and to show or hide the file name field.
void THauptForm::FormShow() {
    VerzEdit->setCurrentIndex(0);
    FileEdit->setCurrentIndex(0);
    ShowPrinter();
}

// Saves nothing when FormCreate set keepSettingsFile_. The number of copies is not among the
// values written, so KopEdit starts at 1 in each new form.
void THauptForm::FormDestroy() {
    if (keepSettingsFile_) return;
    // The settings and both histories go to disk as one replace of the file: a kill or a
    // power cut while closing leaves the old settings or the new ones, never a mixture.
    common::TIniFileExt ini(IniFileName, platform::ProfileLinks::Refuse);
    platform::ProfileUpdate update(ini);
    ini.WriteInteger("Config", "Layout", LayoutRG->ItemIndex());
    ini.WriteInteger("Config", "Duplex", DuplexRG->ItemIndex());
    ini.WriteInteger("Config", "Printer", Printer);
    ini.WriteString("Config", "PrintFile", Bytes(PrtFileEdit->text()));
    ini.WriteReal("Config", "PaperHeight", Paper.Height, 6, 1);
    ini.WriteReal("Config", "PaperWidth", Paper.Width, 6, 1);
    // Has to come before Commit, so that the histories are part of the same replace as the
    // settings.
    Fields->SaveInto(ini);
    update.Commit();
}

// Maps the number to the item: 0 (file) to 2, 1 and 2 to 0 and 1, 3 and 4 to themselves. Another
// number leaves the selection as it is. The file name field is visible for 0 alone.
void THauptForm::ShowPrinter() {
    switch (Printer) {
        case 0:
            PrinterRG->SetItemIndex(2);
            break;
        case 1:
        case 2:
            PrinterRG->SetItemIndex(Printer - 1);
            break;
        case 3:
        case 4:
            PrinterRG->SetItemIndex(Printer);
            break;
        default:
            break;
    }
    PrtFileEdit->setVisible(Printer == 0);
}

// The reverse of ShowPrinter: item 1 (LPT2) gives Printer 2, which ShowPrinter turns into item 1
// again, so the call at the end keeps the clicked item and updates the file name field. Without a
// selected item Printer keeps its value.
void THauptForm::PrinterRGClick() {
    switch (PrinterRG->ItemIndex()) {
        case 2:
            Printer = 0;
            break;
        case 0:
        case 1:
            Printer = PrinterRG->ItemIndex() + 1;
            break;
        case 3:
        case 4:
            Printer = PrinterRG->ItemIndex();
            break;
        default:
            break;
    }
    ShowPrinter();
}

// Reads the widgets in the window's thread into plain values, so that the run, in its own thread,
// does not have to touch them.
PrintRequest THauptForm::MakePrintRequest() const {
    PrintRequest request;
    request.fileList = Bytes(FileEdit->currentText());
    request.directory = Bytes(VerzEdit->currentText());
    request.printer = Printer;
    request.printFile = Bytes(PrtFileEdit->text());
    request.copies = KopEdit->value();
    request.layout = LayoutRG->ItemIndex();
    request.duplex = DuplexRG->ItemIndex();
    request.paperWidth = Paper.Width;
    request.paperHeight = Paper.Height;
    request.window = WindowPos{pos().x(), pos().y()};
    // The print file field starts from the settings file, which may have come with the
    // folder: never reached through a link, and never the settings file itself.
    request.printFileFromSettings = true;
    request.protectedFiles = {IniFileName};
    return request;
}

// A click without a run object or during a run is ignored. runList_ keeps the list as typed,
// because RunFinished compares it with the one noted by FileEditExit, whatever the field shows by
// then.
void THauptForm::DruckBtnClick() {
    if (!run_ || run_->Running()) return;
    runList_ = FileEdit->currentText();
    // Taken before the controls are disabled: the focus leaving a field may change the fields.
    PrintRequest request = MakePrintRequest();
    // Shared by the form and the job: the job writes the outcome in its thread, the form reads it
    // after Finished, and it lives until both have let go.
    auto outcome = std::make_shared<PrintOutcome>();
    runOutcome_ = outcome;
    controls_.Disable(common::ChildControls(this));
    run_->Start(
        [request = std::move(request), portsDir = PortsDir, outcome](common::RunSide& side) {
            WindowPrintEnvironment environment(side, portsDir);
            *outcome = RunPrintLoop(request, environment);
        });
}

// The controls are enabled first, so that the early returns and the rethrow below also leave the
// window usable. A close asked for during the run goes ahead of the rest, even of a failure, which
// is then not rethrown.
void THauptForm::RunFinished() {
    controls_.Enable();
    const std::shared_ptr<PrintOutcome> outcome = std::move(runOutcome_);
    if (closeAfterRun_) {
        closeAfterRun_ = false;
        close();
        return;
    }
    if (const std::exception_ptr failure = run_->Failure()) std::rethrow_exception(failure);
    if (!outcome) return;
    Scale = outcome->scale;
    const QString& list = runList_;
    if (outcome->FoundNothing()) {
        // Remembered so that leaving the field with the same text does not put it back into the
        // history.
        notFoundList_ = list;
        if (fileExitList_ == list) {
            // Back to the history before the list was typed, also an entry it pushed out.
            common::THistoryList& history = FileEdit->History();
            history.RemoveEntry(list);
            // Runs from the last entry to the first, so that the former first entry is added last:
            // with A, B, C before, the calls are made for C, B, A.
            for (auto entry = fileHistoryBeforeExit_.crbegin();
                 entry != fileHistoryBeforeExit_.crend(); ++entry)
                history.AddEntry(*entry);
            FileEdit->UpdateItems();
        }
    } else {
        // Found now (the file came meanwhile): the list gets the entry its exit did not add.
        if (list == notFoundList_) FileEdit->AddEntry(list);
        notFoundList_.clear();
    }
    // The note serves one evaluated run; kept longer, it could make a later run put back a history
    // that has changed since.
    fileExitList_.clear();
}

void THauptForm::EndeBtnClick() {
    close();
}

void THauptForm::InfoBtnClick() {
    common::InfoMsg(QStringLiteral("Info"),
                    QStringLiteral("Dorrith - Vers. ") + QLatin1String(kVersion) +
                        QStringLiteral("\n© die Entwickler der Drucksuite"),
                    this);
}

void THauptForm::VerzWahlBtnClick() {
    if (verzDialog_)
        Fields->ChooseDirectory(*verzDialog_, QStringLiteral("Verzeichnis für PS-Dateien"));
}

void THauptForm::FileBtnClick() {
    platform::FileRequest request;
    request.title = QStringLiteral("Postscript-Dateien auswählen");
    request.filter = QStringLiteral("Postscript|*.ps;*.eps|alle|*.*");
    request.defaultSuffix = QStringLiteral("ps");
    request.parent = this;
    Fields->ChooseFiles(request);
}

void THauptForm::TakeFiles(const QStringList& files) {
    Fields->TakeFiles(files);
}

// Paper is the size that MakePrintRequest sends and FormDestroy saves, so a change made to it
// counts for both.
void THauptForm::FormatBtnClick() {
    if (!sizeDialog_) return;
    sizeDialog_->Execute(QStringLiteral("Postscript-Drucker"), QStringLiteral("Papiergröße"),
                         Paper);
}

// Notes what RunFinished needs to take this entry back. Only the latest exit counts: leave the
// field with "a.ps", then with "b.ps", and a run that finds nothing for "b.ps" removes that one
// while "a.ps" stays.
void THauptForm::FileEditExit() {
    const QString list = FileEdit->currentText();
    if (list == notFoundList_) return;
    fileExitList_ = list;
    // Has to precede AddEntry: taken afterwards, the snapshot would hold the new list itself and
    // could lack an entry pushed out by the limit of 15.
    fileHistoryBeforeExit_ = FileEdit->History();
    FileEdit->AddEntry(list);
}

}  // namespace dorrith
