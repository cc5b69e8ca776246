// Lettrun's window, driven offscreen through its handlers, with the dialogs answered by
// scripts and the settings in a scratch folder.
#include "lettrun/haupt_form.h"

#include "common/widgets/filter_dialog.h"
#include "common/widgets/float_edit.h"
#include "common/widgets/history_list.h"
#include "common/widgets/notice_window.h"
#include "common/widgets/print_run.h"
#include "common/widgets/radio_group.h"
#include "common/widgets/rand_dialog.h"
#include "common/widgets/verz_dialog.h"
#include "common/widgets/window_print_environment.h"
#include "lettrun/print_environment.h"
#include "platform/font_dialog.h"
#include "platform/printer_setup_dialog.h"
#include "platform/testing/event_wait.h"
#include "platform/testing/layout_check.h"
#include "platform/testing/recording_answerer.h"
#include "platform/testing/scripted_dialog.h"
#include "platform/testing/user_input.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace lettrun {
namespace {

using ScriptedVerzDialog = platform::testing::ScriptedDialog<common::TVerzDialog>;
using ScriptedRandDialog = platform::testing::ScriptedDialog<common::TRandDialog>;

QString ReadText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

void WriteText(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

class LettrunForm : public testing::Test {
protected:
    void TearDown() override { form.reset(); }
    QString Path(const QString& name) const { return dir.path() + '/' + name; }
    QString Ini() const { return Path("lettrun.ini"); }
    THauptForm& Start() {
        form = std::make_unique<THauptForm>("lettrun", QFile::encodeName(dir.path()).toStdString());
        form->SetDialogs(&verzDialog, &hinweis, &randDialog, &filterDialog);
        form->show();
        return *form;
    }
    void End() { form.reset(); }

    QTemporaryDir dir;
    platform::testing::ScopedRecordingAnswerer answerer;
    ScriptedVerzDialog verzDialog;
    common::THinweis hinweis;
    ScriptedRandDialog randDialog;
    common::TFilterDialog filterDialog;
    std::unique_ptr<THauptForm> form;
};

TEST_F(LettrunForm, FirstStartShowsTheDefaultsAndEndWritesThem) {
    THauptForm& f = Start();
    EXPECT_EQ(f.windowTitle(), "Lettrun");
    EXPECT_EQ(f.PFont->text(), f.PrintFont.family() + " 10 pt");
    EXPECT_EQ(f.PrintFont.family(), "Courier New");
    EXPECT_EQ(f.LayoutRG->ItemIndex(), 0);
    EXPECT_EQ(f.UmlautRG->ItemIndex(), 2);  // " UTF-8", the texts of this system
    EXPECT_EQ(f.Settings.tabSpace, 8);
    EXPECT_TRUE(f.RBQ->isChecked());
    EXPECT_EQ(f.Drucker->text(), f.PrinterName());
    EXPECT_TRUE(f.DruckBtn->isEnabled());
    EXPECT_EQ(f.minimumSize(), f.maximumSize());
    EXPECT_EQ(f.EinstellBtn->toolTip(), "Drucker einrichten");
    End();
    const QString ini = ReadText(Ini());
    for (const char* line :
         {"Font=Courier New", "FontSize=10", "Charset=2", "TabSpace=8", "Layout=0", "Orientation=1",
          "Filter=Text-Dateien|*.txt|alle|*.*", "LeftMargin= 2.00", "TopMargin= 1.50",
          "RightMargin= 1.00", "BottomMargin= 1.50", "TopLine= 0.00"}) {
        EXPECT_TRUE(ini.contains(QString::fromUtf8(line))) << line << "\n" << ini.toStdString();
    }
    const int landscape = static_cast<int>(ini.indexOf("[Landscape]"));
    ASSERT_GE(landscape, 0);
    EXPECT_TRUE(ini.mid(landscape).contains("LeftMargin= 1.50"));
    EXPECT_TRUE(ini.mid(landscape).contains("TopMargin= 2.00"));
}

TEST_F(LettrunForm, OutOfRangeSettingsAreCorrected) {
    WriteText(Ini(), "[Config]\nOrientation=5\nPrtIndex=99\nLayout=7\nCharset=0\n");
    THauptForm& f = Start();
    EXPECT_TRUE(f.RBQ->isChecked());
    EXPECT_EQ(f.LayoutRG->ItemIndex(), 0);
    EXPECT_EQ(f.UmlautRG->ItemIndex(), 0);  // a stored "Windows" stays
    const int index = f.Settings.prtIndex;
    EXPECT_GE(index, 0);
    End();
    EXPECT_TRUE(ReadText(Ini()).contains("PrtIndex=" + QString::number(index)));
}

TEST_F(LettrunForm, MarginsDialogEditsTheSetOfTheOrientation) {
    THauptForm& f = Start();
    f.RBH->click();
    EXPECT_EQ(f.Settings.orientation, 0);
    EXPECT_DOUBLE_EQ(f.PaperHeight, f.PrinterName() == "PDF" ? 29.7 : f.PaperHeight);
    QString caption;
    randDialog.script = [&](ScriptedRandDialog& d) {
        caption = d.windowTitle();
        d.LinksEdit->setText("3");
        d.EinzugEdit->setText("0.5");
        return QDialog::Accepted;
    };
    f.RandBtn->click();
    EXPECT_EQ(caption, f.PrinterName());
    EXPECT_DOUBLE_EQ(f.Settings.portrait.left, 3.0);
    EXPECT_DOUBLE_EQ(f.Settings.topLine, 0.5);
    EXPECT_DOUBLE_EQ(f.Settings.landscape.left, 1.5);
    // The print uses the portrait set, shifted by the feed.
    const PrintRequest r = f.MakePrintRequest();
    EXPECT_DOUBLE_EQ(r.layout.margins.left, 3.0);
    EXPECT_EQ(r.orientation, 0);
    EXPECT_DOUBLE_EQ(r.paperFeed, 0.5);
}

TEST_F(LettrunForm, TabBoxAsksAgainAfterAWrongEntry) {
    THauptForm& f = Start();
    answerer.inputs = {QString("x"), QString("4")};
    f.TabBtn->click();
    EXPECT_EQ(answerer.messageTexts(), QStringList{"Eingabefehler!"});
    ASSERT_EQ(answerer.inputRequests.size(), 2u);
    EXPECT_EQ(answerer.inputRequests[0].caption, "Tabweite");
    EXPECT_EQ(answerer.inputRequests[0].prompt, "Anzahl der Zeichen:");
    EXPECT_EQ(answerer.inputRequests[1].value, "8");
    EXPECT_EQ(f.Settings.tabSpace, 4);
    answerer.inputs = {std::nullopt};  // cancel keeps the width
    f.TabBtn->click();
    EXPECT_EQ(f.Settings.tabSpace, 4);
}

TEST_F(LettrunForm, ChosenFilesGoIntoTheFieldSeparatedByBlanks) {
    THauptForm& f = Start();
    answerer.openAnswers = {{Path("a b.txt"), Path("c.txt")}};
    f.FileBtn->click();
    ASSERT_EQ(answerer.fileRequests.size(), 1u);
    EXPECT_EQ(answerer.fileRequests[0].title, "Text-Dateien auswählen");
    EXPECT_EQ(answerer.fileRequests[0].filter, "Text-Dateien|*.txt|alle|*.*");
    EXPECT_EQ(f.VerzEdit->currentText(), dir.path() + '/');
    EXPECT_EQ(f.FileEdit->currentText(), "a b.txt c.txt");
}

TEST_F(LettrunForm, PrintsEveryFileAsItsOwnDocument) {
    const QString pdfDir = Path("pdf");
    ASSERT_TRUE(QDir().mkdir(pdfDir));
    WriteText(Ini(), "[Config]\nPrtIndex=0\nLayout=2\nPdfDir=" + QFile::encodeName(pdfDir) + "\n");
    QByteArray text;
    for (int i = 0; i < 100; ++i) text += "Zeile " + QByteArray::number(i) + "\n";
    WriteText(Path("eins.txt"), text);
    WriteText(Path("zwei.txt"), text);
    THauptForm& f = Start();
    ASSERT_EQ(f.PrinterName(), "PDF");
    f.VerzEdit->setEditText(dir.path());
    f.FileEdit->setEditText("eins.txt fehlt.txt zwei.txt");
    f.DruckBtn->click();
    EXPECT_TRUE(f.DruckBtn->isChecked());  // down while the run goes on
    platform::testing::RunEventsUntil([&] { return !f.Run()->Running(); });
    EXPECT_FALSE(f.DruckBtn->isChecked());
    EXPECT_FALSE(hinweis.isVisible());
    EXPECT_EQ(answerer.messageTexts(), QStringList{"FEHLT.TXT nicht gefunden!"});
    for (const char* name : {"eins.txt.pdf", "zwei.txt.pdf"}) {
        QProcess text2;
        text2.start("pdftotext", {"-layout", pdfDir + '/' + name, "-"});
        ASSERT_TRUE(text2.waitForFinished());
        const QString out = QString::fromUtf8(text2.readAllStandardOutput());
        // Landscape A4: two pages, numbered from 1 in each document.
        EXPECT_TRUE(out.contains("-1-")) << name << out.left(300).toStdString();
        EXPECT_TRUE(out.contains("-2-")) << name;
        EXPECT_TRUE(out.contains("Zeile 99")) << name;
    }
}

// The user's own steps on the shown window: a file named at start, as a file manager passes
// it, or chosen in the file dialog, stays the file that prints when the focus moves through
// the fields before "Drucken"; only another directory brings back the pattern.
TEST_F(LettrunForm, TheChosenFileIsTheFileThatPrints) {
    using platform::testing::ClickInto;
    const QString texts = Path("texte");
    const QString pdfDir = Path("pdf");
    ASSERT_TRUE(QDir().mkdir(texts));
    ASSERT_TRUE(QDir().mkdir(pdfDir));
    for (const char* name : {"a.txt", "b.txt"}) WriteText(texts + '/' + name, "Text\n");
    const QString pdfs = pdfDir + '/';
    auto printed = [&] {
        QStringList names = QDir(pdfDir).entryList(QDir::Files);
        for (const QString& name : names) QFile::remove(pdfs + name);
        return names.join(' ').toStdString();
    };
    // The folder of the texts is an older entry of the history, not the newest.
    WriteText(Ini(), "[Config]\nPrtIndex=0\nPdfDir=" + QFile::encodeName(pdfDir) +
                         "\n[Directories]\nHistory0=" + QFile::encodeName(dir.path()) +
                         "/\nHistory1=" + QFile::encodeName(texts) + "/\n");
    THauptForm& f = Start();
    // "Drucken" starts the run; the window takes its outcome once it is over.
    auto print = [&] {
        ClickInto(f.DruckBtn);
        platform::testing::RunEventsUntil([&] { return !f.Run()->Running(); });
    };
    ASSERT_TRUE(platform::testing::ShowActive(&f));
    f.TakeFiles({texts + "/a.txt"});  // lettrun texte/a.txt
    ClickInto(f.VerzEdit);
    ClickInto(f.FileEdit);
    ClickInto(f.VerzEdit);
    print();
    EXPECT_EQ(f.FileEdit->currentText(), "a.txt");
    EXPECT_EQ(printed(), "a.txt.pdf");

    // Chosen in the file dialog, then Enter in the directory field.
    answerer.openAnswers = {{texts + "/b.txt"}};
    ClickInto(f.FileBtn);
    ClickInto(f.VerzEdit);
    QTest::keyClick(f.VerzEdit, Qt::Key_Return);
    print();
    EXPECT_EQ(printed(), "b.txt.pdf");

    // Another directory from the list brings back the pattern of the program.
    f.VerzEdit->showPopup();
    QAbstractItemView* view = f.VerzEdit->view();
    const QRect item =
        view->visualRect(view->model()->index(f.VerzEdit->findText(dir.path() + '/'), 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
    EXPECT_EQ(f.FileEdit->currentText(), "*.txt");
    // And typing one does too.
    f.FileEdit->setEditText("a.txt");
    ClickInto(f.VerzEdit);
    QTest::keyClick(f.VerzEdit, Qt::Key_End);
    QTest::keyClicks(f.VerzEdit, "texte/");
    EXPECT_EQ(f.FileEdit->currentText(), "*.txt");
    print();
    EXPECT_EQ(printed(), "a.txt.pdf b.txt.pdf");
}

// One long line without a blank: its progress reaches the window between its pieces, in
// the run's rhythm (a clock that moves 20 ms with every reading makes every piece due), so
// the notice stays current and the run can be ended inside the line.
TEST_F(LettrunForm, ProgressReachesTheWindowWhileAHugeLineIsBroken) {
    WriteText(Path("wort.txt"), QByteArray(1 << 17, 'x') + "\n");
    const QString pdfDir = Path("pdf");
    ASSERT_TRUE(QDir().mkdir(pdfDir));
    PrinterChoice choice;
    choice.pdfDir = QFile::encodeName(pdfDir).toStdString();
    choice.font = QFont("Courier New");
    std::atomic<long long> now{0};
    common::TPrintRun run(hinweis, [&] { return now += 20; });
    int shown = 0;
    QObject::connect(&run, &common::TPrintRun::ProgressShown, [&](int) { ++shown; });
    Config config;
    PrintRequest request = MakeRequest(config, "PDF");
    request.fileList = "wort.txt";
    request.directory = QFile::encodeName(dir.path()).toStdString();
    PrintOutcome outcome;
    ASSERT_TRUE(run.Start([&](common::RunSide& side) {
        common::ShownInWindow<PrinterPrintEnvironment> env(side, choice);
        outcome = RunPrintLoop(request, env);
    }));
    platform::testing::RunEventsUntil([&] { return !run.Running(); });
    EXPECT_EQ(outcome.documents, 1);
    // Landscape A4 holds some 125 characters a line: a thousand pieces, a value after each
    // (one a line would be one or two here).
    EXPECT_GT(shown, 500) << shown;
}

TEST_F(LettrunForm, PrinterSetupSetsPrinterFolderAndOrientation) {
    THauptForm& f = Start();
    ASSERT_TRUE(f.RBQ->isChecked());
    const QString folder = Path("ausgabe");
    ASSERT_TRUE(QDir().mkdir(folder));
    // Cancel changes nothing.
    f.EinstellBtn->click();
    ASSERT_EQ(answerer.setupRequests.size(), 1u);
    const platform::PrinterSetupRequest& request = answerer.setupRequests[0];
    EXPECT_EQ(request.printers, f.Printers);
    EXPECT_EQ(request.printer, f.PrinterName());
    EXPECT_EQ(request.filePrinter, "PDF");
    EXPECT_EQ(request.orientation, 1);
    EXPECT_FALSE(request.pdfDir.isEmpty());  // the documents folder
    EXPECT_TRUE(f.RBQ->isChecked());
    EXPECT_TRUE(f.Settings.pdfDir.empty());

    answerer.setupAnswers = {platform::PrinterSetup{"PDF", 0, folder}};
    f.EinstellBtn->click();
    EXPECT_EQ(f.PrinterName(), "PDF");
    EXPECT_EQ(f.Drucker->text(), "PDF");
    EXPECT_EQ(QFile::decodeName(f.Settings.pdfDir.c_str()), folder);
    EXPECT_TRUE(f.RBH->isChecked());
    EXPECT_DOUBLE_EQ(f.PaperWidth, 21.0);
    EXPECT_DOUBLE_EQ(f.PaperHeight, 29.7);
    EXPECT_EQ(QFile::decodeName(f.MakePrintRequest().printerName.c_str()), "PDF");
    // The next set-up starts on what this one chose.
    f.EinstellBtn->click();
    EXPECT_EQ(answerer.setupRequests.back().pdfDir, folder);
    EXPECT_EQ(answerer.setupRequests.back().orientation, 0);
    End();
    EXPECT_TRUE(ReadText(Ini()).contains("PdfDir=" + folder));
    EXPECT_TRUE(ReadText(Ini()).contains("Orientation=0"));
}

// "Courier New" is not installed here; the system prints it as its metric twin. The dialog
// opens on that twin, OK without a change keeps the name of the settings, and the sizes
// offered are 6 to 14.
TEST_F(LettrunForm, FontDialogOpensOnTheFontInUseAndOkKeepsIt) {
    THauptForm& f = Start();
    ASSERT_EQ(f.PrintFont.family(), "Courier New");
    const QString printed = platform::ResolvedFamily(f.PrintFont);
    answerer.fontAnswers = {QFont(printed, 10)};  // OK, nothing touched
    f.FontBtn->click();
    ASSERT_EQ(answerer.fontRequests.size(), 1u);
    EXPECT_EQ(answerer.fontRequests[0].font.family(), "Courier New");
    EXPECT_EQ(answerer.fontRequests[0].font.pointSize(), 10);
    EXPECT_EQ(answerer.fontRequests[0].minSize, 6);
    EXPECT_EQ(answerer.fontRequests[0].maxSize, 14);
    EXPECT_EQ(f.PFont->text(), "Courier New 10 pt");

    answerer.fontAnswers = {QFont("Liberation Serif", 12)};
    f.FontBtn->click();
    EXPECT_EQ(f.PFont->text(), "Liberation Serif 12 pt");
    f.FontBtn->click();  // cancel keeps the font
    EXPECT_EQ(f.PFont->text(), "Liberation Serif 12 pt");
    End();
    const QString ini = ReadText(Ini());
    EXPECT_TRUE(ini.contains("Font=Liberation Serif"));
    EXPECT_TRUE(ini.contains("FontSize=12"));
}

// The font dialog itself, as a user works it: it opens on the family that prints and the
// size in use, lists no size outside the program's, and OK hands back what it shows.
TEST(FontDialog, OpensOnWhatPrintsAndOffersOnlyTheAllowedSizes) {
    using platform::testing::ClickInto;
    for (const int size : {10, 20}) {
        platform::FontRequest request;
        request.font = QFont("Courier New", size);
        request.minSize = 6;
        request.maxSize = 14;
        platform::FontDialog dialog(request);
        ASSERT_TRUE(platform::testing::ShowActive(&dialog));
        ASSERT_NE(dialog.FamilyList->currentItem(), nullptr);
        EXPECT_EQ(dialog.FamilyList->currentItem()->text(), platform::ResolvedFamily(request.font));
        QStringList sizes;
        for (int i = 0; i < dialog.SizeList->count(); ++i)
            sizes << dialog.SizeList->item(i)->text();
        EXPECT_EQ(sizes.join(' '), "6 7 8 9 10 11 12 13 14");
        // A size beyond them shows as the nearest one, before OK.
        EXPECT_EQ(dialog.SizeList->currentItem()->text(), size == 10 ? "10" : "14");
        QTest::keyClick(&dialog, Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.ChosenFont().family(), platform::ResolvedFamily(request.font));
        EXPECT_EQ(dialog.ChosenFont().pointSize(), size == 10 ? 10 : 14);
    }
    platform::FontRequest request;
    request.font = QFont("Liberation Mono", 10);
    request.minSize = 6;
    request.maxSize = 14;
    platform::FontDialog dialog(request);
    ASSERT_TRUE(platform::testing::ShowActive(&dialog));
    const QRect twelve = dialog.SizeList->visualItemRect(dialog.SizeList->item(6));
    QTest::mouseClick(dialog.SizeList->viewport(), Qt::LeftButton, Qt::NoModifier, twelve.center());
    EXPECT_EQ(dialog.ChosenFont().pointSize(), 12);
    EXPECT_EQ(dialog.Sample->font().pointSize(), 12);
}

// The set-up as a user works it: titled as a set-up, OK and Cancel, the folder only for the
// "PDF" printer, and a folder that is not there is refused with the dialog left open.
TEST(PrinterSetupDialog, ShowsWhatLettrunUsesAndRefusesAMissingFolder) {
    QTemporaryDir dir;
    platform::testing::ScopedRecordingAnswerer messages;
    platform::PrinterSetupRequest request;
    request.printers = {"PDF", "Laser"};
    request.printer = "PDF";
    request.filePrinter = "PDF";
    request.pdfDir = dir.path();
    request.orientation = 1;
    platform::PrinterSetupDialog dialog(request);
    ASSERT_TRUE(platform::testing::ShowActive(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "Druckereinrichtung");
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_TRUE(dialog.FolderEdit->isVisible());
    EXPECT_TRUE(dialog.LandscapeRB->isChecked());

    // Another printer: no folder to set.
    dialog.PrinterCombo->setCurrentIndex(1);
    EXPECT_FALSE(dialog.FolderEdit->isVisible());
    EXPECT_TRUE(dialog.QueueInfo->isVisible());
    EXPECT_EQ(dialog.Setup().printer, "Laser");
    EXPECT_EQ(dialog.Setup().pdfDir, dir.path());
    dialog.PrinterCombo->setCurrentIndex(0);

    platform::testing::ClickInto(dialog.PortraitRB);
    dialog.FolderEdit->selectAll();
    platform::testing::ClickInto(dialog.FolderEdit);
    QTest::keyClick(dialog.FolderEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(dialog.FolderEdit, dir.path() + "/fehlt");
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(messages.messageTexts(),
              QStringList{"Verzeichnis " + dir.path() + "/fehlt nicht gefunden!"});
    QTest::keyClick(dialog.FolderEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(dialog.FolderEdit, dir.path());
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const platform::PrinterSetup setup = dialog.Setup();
    EXPECT_EQ(setup.printer, "PDF");
    EXPECT_EQ(setup.orientation, 0);
    EXPECT_EQ(setup.pdfDir, dir.path());
}

TEST_F(LettrunForm, LooksTidy) {
    WriteText(Ini(),
              "[Directories]\nHistory0=/home/ute/Dokumente/Texte\n[Files]\nHistory0=*.txt\n");
    THauptForm& f = Start();
    const QString png = testing_support::SaveGrab(&f, "lettrun");
    for (const std::string& problem : testing_support::LayoutProblems(&f, {}))
        ADD_FAILURE() << problem << " (see " << png.toStdString() << ")";
    f.RBH->click();
    testing_support::SaveGrab(&f, "lettrun_portrait");
    // The dialogs as this program shows them.
    randDialog.script = [&](ScriptedRandDialog& d) {
        d.show();
        testing_support::SaveGrab(&d, "lettrun_margins");
        for (const std::string& problem : testing_support::LayoutProblems(&d, {}))
            ADD_FAILURE() << "margins dialog: " << problem;
        return int(QDialog::Rejected);
    };
    f.RandBtn->click();
    // The font dialog and the set-up as the program asks for them.
    platform::FontRequest fontRequest;
    fontRequest.font = f.PrintFont;
    fontRequest.minSize = kMinFontSize;
    fontRequest.maxSize = kMaxFontSize;
    platform::FontDialog fontDialog(fontRequest);
    fontDialog.show();
    testing_support::SaveGrab(&fontDialog, "lettrun_font");
    for (const std::string& problem : testing_support::LayoutProblems(&fontDialog, {}))
        ADD_FAILURE() << "font dialog: " << problem;
    platform::PrinterSetupRequest setupRequest;
    setupRequest.printers = {"PDF", "Laser im Flur"};
    setupRequest.printer = "PDF";
    setupRequest.filePrinter = "PDF";
    setupRequest.pdfDir = "/home/ute/Dokumente";
    platform::PrinterSetupDialog setup(setupRequest);
    setup.show();
    for (int printer : {0, 1}) {
        setup.PrinterCombo->setCurrentIndex(printer);
        testing_support::SaveGrab(&setup, "lettrun_setup" + QString::number(printer));
        for (const std::string& problem : testing_support::LayoutProblems(&setup, {}))
            ADD_FAILURE() << "set-up: " << problem;
    }
    hinweis.ShowNotice("/home/ute/Dokumente/Texte/brief.txt", 0, Qt::AlignHCenter, 40,
                       "Datei:", "wird gedruckt!", "Textdruck", "auf PDF", -1, -1);
    testing_support::SaveGrab(&hinweis, "lettrun_notice");
    hinweis.Close();
}

// The run's clock, read once for each line printed: it holds the run at the line `holdAt`
// until Release, so that a test ends the run in the middle of a document whatever the
// machine's speed.
class HeldClock {
public:
    explicit HeldClock(int holdAt) : holdAt_(holdAt) {}
    long long Read() {
        const int call = ++calls_;
        if (call == holdAt_) {
            platform::testing::WakeEventWait();  // the test waits for the hold
            std::unique_lock<std::mutex> lock(mutex_);
            released_.wait(lock, [&] { return release_; });
        }
        return call;
    }
    bool Holding() const { return calls_ >= holdAt_; }
    void Release() {
        const std::lock_guard<std::mutex> lock(mutex_);
        release_ = true;
        released_.notify_all();
    }

private:
    const int holdAt_;
    std::atomic<int> calls_{0};
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
};

// Escape on the notice, its close button or closing the window ends a run between two lines:
// the PDF being written is discarded (no part of it stays, hidden or not), no box is shown,
// and the controls come back (or the window closes).
TEST_F(LettrunForm, TheUserEndsARunAndNoPartialPdfStays) {
    enum class By { EscapeOnTheNotice, ClosingTheNotice, ClosingTheWindow };
    for (const By by : {By::EscapeOnTheNotice, By::ClosingTheNotice, By::ClosingTheWindow}) {
        SCOPED_TRACE(static_cast<int>(by));
        const QString pdfDir = Path("pdf");
        ASSERT_TRUE(QDir().mkpath(pdfDir));
        WriteText(Ini(), "[Config]\nPrtIndex=0\nPdfDir=" + QFile::encodeName(pdfDir) + "\n");
        QByteArray text;
        for (int i = 0; i < 2000; ++i) text += "Zeile " + QByteArray::number(i) + "\n";
        WriteText(Path("lang.txt"), text);
        WriteText(Path("danach.txt"), text);
        HeldClock clock(500);
        form = std::make_unique<THauptForm>("lettrun", QFile::encodeName(dir.path()).toStdString());
        form->SetDialogs(&verzDialog, &hinweis, &randDialog, &filterDialog,
                         [&clock] { return clock.Read(); });
        form->show();
        THauptForm& f = *form;
        f.VerzEdit->setEditText(dir.path());
        f.FileEdit->setEditText("lang.txt danach.txt");
        QTest::mouseClick(f.DruckBtn, Qt::LeftButton);
        platform::testing::RunEventsUntil([&] { return clock.Holding() && hinweis.isVisible(); });
        EXPECT_FALSE(f.DruckBtn->isEnabled());
        EXPECT_FALSE(f.FileEdit->isEnabled());
        EXPECT_TRUE(f.DruckBtn->isChecked());
        if (by == By::EscapeOnTheNotice) {
            testing_support::SaveGrab(&hinweis, "lettrun_notice_running");
            testing_support::SaveGrab(&f, "lettrun_during_run");
        }
        // The partial document is there now, under a hidden name.
        EXPECT_EQ(QDir(pdfDir).entryList(QDir::Files | QDir::Hidden).size(), 1);
        switch (by) {
            case By::EscapeOnTheNotice:
                QTest::keyClick(&hinweis, Qt::Key_Escape);
                break;
            case By::ClosingTheNotice:
                hinweis.close();
                break;
            case By::ClosingTheWindow:
                f.close();
                EXPECT_TRUE(f.isVisible());  // until the run is over
                break;
        }
        clock.Release();
        platform::testing::RunEventsUntil([&] { return !f.Run()->Running(); });
        EXPECT_EQ(QDir(pdfDir).entryList(QDir::Files | QDir::Hidden), QStringList{});
        EXPECT_TRUE(answerer.messages.empty()) << answerer.messageTexts().join('|').toStdString();
        EXPECT_FALSE(hinweis.isVisible());
        EXPECT_FALSE(f.DruckBtn->isChecked());
        if (by == By::ClosingTheWindow) {
            EXPECT_FALSE(f.isVisible());
        } else {
            EXPECT_TRUE(f.isVisible());
            EXPECT_TRUE(f.DruckBtn->isEnabled());
            EXPECT_TRUE(f.FileEdit->isEnabled());
        }
        form.reset();
    }
}

}  // namespace
}  // namespace lettrun
