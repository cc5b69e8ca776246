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
#include "platform/testing/event_wait.h"
#include "platform/testing/layout_check.h"
#include "platform/testing/recording_answerer.h"
#include "platform/testing/scripted_dialog.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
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

// The printer set-up answered by a script on the printer object; the font dialog by a font.
class PrinterAnswerer : public platform::testing::RecordingAnswerer {
public:
    std::function<bool(QPrinter&)> setup;
    std::optional<QFont> chosenFont;
    bool printerSetup(QPrinter& printer, QWidget*) override { return setup && setup(printer); }
    std::optional<QFont> font(const QFont&, QWidget*) override { return chosenFont; }
};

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
    EXPECT_EQ(f.UmlautRG->ItemIndex(), 0);
    EXPECT_EQ(f.Settings.tabSpace, 8);
    EXPECT_TRUE(f.RBQ->isChecked());
    EXPECT_EQ(f.Drucker->text(), f.PrinterName());
    EXPECT_TRUE(f.DruckBtn->isEnabled());
    EXPECT_EQ(f.minimumSize(), f.maximumSize());
    End();
    const QString ini = ReadText(Ini());
    for (const char* line :
         {"Font=Courier New", "FontSize=10", "Charset=0", "TabSpace=8", "Layout=0", "Orientation=1",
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
    WriteText(Ini(), "[Config]\nOrientation=5\nPrtIndex=99\nLayout=7\nCharset=2\n");
    THauptForm& f = Start();
    EXPECT_TRUE(f.RBQ->isChecked());
    EXPECT_EQ(f.LayoutRG->ItemIndex(), 0);
    EXPECT_EQ(f.UmlautRG->ItemIndex(), 2);  // " UTF-8"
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

TEST_F(LettrunForm, PrinterSetupOnPrintToFileChoosesThePdfPrinterAndItsFolder) {
    PrinterAnswerer printers;
    platform::ScopedAnswerer scope(printers);
    THauptForm& f = Start();
    printers.setup = [](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageOrientation(QPageLayout::Portrait);
        return true;
    };
    const QString folder = Path("ausgabe");
    ASSERT_TRUE(QDir().mkdir(folder));
    QString caption;
    verzDialog.script = [&](ScriptedVerzDialog& d) {
        caption = d.windowTitle();
        d.SetDirectory(folder);
        return int(QDialog::Accepted);
    };
    f.EinstellBtn->click();
    EXPECT_EQ(f.PrinterName(), "PDF");
    EXPECT_EQ(f.Drucker->text(), "PDF");
    EXPECT_EQ(caption, "Verzeichnis für PDF-Dateien");
    EXPECT_EQ(QFile::decodeName(f.Settings.pdfDir.c_str()), folder);
    EXPECT_TRUE(f.RBH->isChecked());
    EXPECT_DOUBLE_EQ(f.PaperWidth, 21.0);
    EXPECT_DOUBLE_EQ(f.PaperHeight, 29.7);
    End();
    EXPECT_TRUE(ReadText(Ini()).contains("PdfDir=" + folder));
}

TEST_F(LettrunForm, FontDialogKeepsTheSizesSixToFourteen) {
    PrinterAnswerer fonts;
    platform::ScopedAnswerer scope(fonts);
    THauptForm& f = Start();
    fonts.chosenFont = QFont("Liberation Serif", 20);
    f.FontBtn->click();
    EXPECT_EQ(f.PFont->text(), "Liberation Serif 14 pt");
    fonts.chosenFont.reset();  // cancel keeps the font
    f.FontBtn->click();
    EXPECT_EQ(f.PFont->text(), "Liberation Serif 14 pt");
    End();
    const QString ini = ReadText(Ini());
    EXPECT_TRUE(ini.contains("Font=Liberation Serif"));
    EXPECT_TRUE(ini.contains("FontSize=14"));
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
