// The window's sheet files and printing: saving and loading through the dialogs, the "L&iste"
// of recent sheets, files that cannot be sheets, the print command to a port and a file, and
// the sample sheet of `make run`.
#include "collavo/sheet_file.h"
#include "collavo/tests/form_test_support.h"
#include "common/core/win_sub.h"

#include "common/widgets/history_list.h"
#include "common/widgets/notice_window.h"
#include "common/widgets/print_run.h"
#include "platform/profile_file.h"
#include "platform/testing/event_wait.h"
#include "platform/testing/layout_check.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace collavo::testing {
namespace {

using SheetCommands = FormTest;

// Reads in binary, so the checks see the exact bytes, "\r\n" included. A file that cannot be
// opened gives an empty string, not an error.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The texts as the menu shows them, with the "&1 " shortcut in front of the path; separators are
// skipped, so an empty result means an empty list.
QStringList ListEntries(TCollavoForm& f) {
    QStringList out;
    for (const QAction* a : f.ListeMenu->actions())
        if (!a->isSeparator()) out << a->text();
    return out;
}

TEST_F(SheetCommands, SaveAsThenLoadThroughTheList) {
    TestForm& f = Open();
    AddBox(2, 15.5, 16.5, 11.3, bkBoundingBox, "/bilder/kurve.eps");
    // Answers are queued before the call that asks for them, because the dialog is answered while
    // the click handler is still running.
    answers.inputs = {QString("Abb. 1")};
    f.InsertTextItemClick();
    // A new text hangs on the mouse until a click puts it down.
    Click(f, PixelAt(600, 1400));
    ASSERT_EQ(f.Blatt.Boxes.size(), 2u);
    const std::string sheet = Home() + "/blatt.kvd";
    answers.saveAnswers = {QString::fromStdString(sheet)};
    f.SaveItemClick();  // no name yet: "sichern als"
    ASSERT_EQ(answers.fileRequests.size(), 1u);
    EXPECT_EQ(answers.fileRequests[0].title, "Lade Blatt");
    EXPECT_EQ(answers.fileRequests[0].filter, "Blattdaten|*.kvd");
    EXPECT_EQ(answers.fileRequests[0].defaultSuffix, "kvd");
    EXPECT_EQ(answers.fileRequests[0].directory, home.path());
    EXPECT_EQ(f.windowTitle(), "EPS-Dateien drucken [blatt.kvd]");
    EXPECT_FALSE(f.Blatt.Modified);
    // Reads the file afresh, independently of the form. Its sections count from 1, so Box(0) is
    // "Frame01" and the text added second is "Frame02".
    const platform::ProfileFile file(sheet);
    EXPECT_EQ(file.ReadString("Global", "Count", ""), "2");
    EXPECT_EQ(file.ReadString("Frame01", "Name", ""), "/bilder/kurve.eps");
    EXPECT_EQ(file.ReadString("Frame02", "Name", ""), "Abb. 1");
    EXPECT_EQ(ListEntries(f), (QStringList{"&1 " + QString::fromStdString(sheet)}));

    // A new sheet, then the list entry brings the saved one back.
    answers.messageAnswers = {platform::MsgResult::Yes};
    f.ClearBtnClick();
    EXPECT_TRUE(f.Blatt.Boxes.empty());
    // Turned to landscape first, so that the portrait checks below can only hold if loading sets
    // the orientation.
    f.QuerItemClick();
    f.ListeMenu->actions().last()->trigger();
    ASSERT_EQ(f.Blatt.Boxes.size(), 2u);
    EXPECT_FALSE(f.Blatt.Landscape);  // the sheet's own orientation
    EXPECT_TRUE(f.HochItem->isChecked());
    EXPECT_EQ(Box(0).XOrigin, 2.0);
    EXPECT_EQ(f.Blatt.SheetFile, sheet);
    EXPECT_EQ(f.windowTitle(), "EPS-Dateien drucken [blatt.kvd]");

    // The list is kept in the settings file with the rest, and read back at the next start.
    form.reset();
    // The reset above destroyed the form that `f` refers to; from here on only `again` may be
    // used.
    const platform::ProfileFile ini(IniPath());
    EXPECT_EQ(ini.ReadString("Files", "History0", ""), sheet);
    // The port a fresh form starts with, the same that PrintingToAPortAsksFirst meets as LPT3.
    EXPECT_EQ(ini.ReadString("Config", "Printer", ""), "3");
    TestForm& again = Open();
    EXPECT_EQ(ListEntries(again).size(), 1);
}

TEST_F(SheetCommands, SavingUnderTheSameNameKeepsTheCaption) {
    TestForm& f = Open();
    AddBox(1, 1, 2, 2);
    const std::string sheet = Home() + "/a.kvd";
    answers.saveAnswers = {QString::fromStdString(sheet)};
    f.SaveAsBtnClick();
    // A marker: it survives only if the second save leaves the caption alone.
    f.setWindowTitle("x");
    Box(0).XOrigin = 5;
    // Box(0) is changed behind the form's back, so the flag has to be set by hand.
    f.Blatt.Modified = true;
    f.SaveItemClick();
    EXPECT_EQ(f.windowTitle(), "x");
    EXPECT_EQ(answers.fileRequests.size(), 1u);  // no dialog the second time
    EXPECT_EQ(platform::ProfileFile(sheet).ReadString("Frame01", "XOrigin", ""), "5.0");
    // Closing after "yes" saves and closes.
    Box(0).XOrigin = 7;
    f.Blatt.Modified = true;
    answers.messageAnswers = {platform::MsgResult::Yes};
    EXPECT_TRUE(f.close());
    EXPECT_EQ(platform::ProfileFile(sheet).ReadString("Frame01", "XOrigin", ""), "7.0");
}

TEST_F(SheetCommands, LoadingAsksFirstAndUsesTheDialog) {
    TestForm& f = Open();
    const std::string sheet = Home() + "/b.kvd";
    {
        std::ofstream out(sheet);
        out << "[Global]\nCount=1\nLandscape=1\n[Frame01]\nName=" << WriteEps("x.eps", "0 0 10 10")
            << "\nBBox=1\nXOrigin=1.0\nYOrigin=2.0\nXSize=3.0\nYSize=4.0\n";
    }
    AddBox(1, 1, 2, 2);
    // The flag makes loading ask about saving first; "no" drops the changes and goes on to the
    // file dialog.
    f.Blatt.Modified = true;
    answers.messageAnswers = {platform::MsgResult::No};
    answers.openAnswers = {{QString::fromStdString(sheet)}};
    f.LoadBtnClick();
    EXPECT_EQ(answers.messages.at(0).text, "Blatt speichern?");
    EXPECT_EQ(answers.fileRequests.at(0).filter, "Blattdaten|*.kvd|alle|*.*");
    EXPECT_EQ(answers.fileRequests.at(0).title, "Lade Blatt");
    // There was one box before loading too, so the count alone proves little; the orientation and
    // caption below show that the sheet was replaced.
    ASSERT_EQ(f.Blatt.Boxes.size(), 1u);
    EXPECT_TRUE(f.Blatt.Landscape);
    EXPECT_TRUE(f.QuerItem->isChecked());
    EXPECT_NEAR(f.PageAspect, 29.6 / 21.0, 1e-12);
    EXPECT_EQ(f.windowTitle(), "EPS-Dateien drucken [b.kvd]");
    // Loading leaves Modified as it was.
    EXPECT_TRUE(f.Blatt.Modified);
    // The next load starts in the sheet's folder.
    f.Blatt.Modified = false;
    // With the flag cleared no question comes first. Only the folder the dialog is asked to start
    // in matters here.
    f.LoadBtnClick();
    EXPECT_EQ(answers.fileRequests.at(1).directory, home.path());
}

TEST_F(SheetCommands, AWindows1252SheetKeepsItsCharactersThroughEditAndSave) {
    // The older program wrote its texts in Windows-1252: loaded, changed with "ändern" and
    // saved, no character turns into U+FFFD.
    TestForm& f = Open();
    const std::string sheet = Home() + "/alt.kvd";
    {
        std::ofstream out(sheet, std::ios::binary);
        // In Windows-1252 these bytes are ä, the euro sign and an en dash. None of them is valid
        // UTF-8 where it stands, so reading the file as UTF-8 would lose them. A hex escape runs
        // on over every hex digit that follows: \xE4 ends here only because "m" is not one.
        out << "[Global]\nCount=1\n[Frame01]\nName=ged\xE4mpfte \x80 \x96\nBBox=2\n"
               "XOrigin=3.0\nYOrigin=5.0\n";
    }
    answers.openAnswers = {{QString::fromStdString(sheet)}};
    f.LoadBtnClick();
    ASSERT_EQ(f.Blatt.Boxes.size(), 1u);
    f.popupChoice = "&ändern";
    answers.inputs = {QString::fromUtf8("ged\xC3\xA4mpfte \xE2\x82\xAC \xE2\x80\x93 neu")};
    // The text starts at (3.0, 5.0) and the file gives no size for it. A click 0.1 cm inside the
    // lower left corner hits it without depending on its measured width.
    Click(f, SheetPixel(3.1, 5.1), Qt::RightButton);
    ASSERT_FALSE(answers.inputRequests.empty());
    // The dialog offers the text as loaded, so this checks the reading on its own, before the edit
    // replaces the name.
    EXPECT_EQ(answers.inputRequests.back().value,
              QString::fromUtf8("ged\xC3\xA4mpfte \xE2\x82\xAC \xE2\x80\x93"));
    f.SaveItemClick();
    const std::string saved = ReadAll(sheet);
    // EF BF BD is U+FFFD in UTF-8. The saved sheet is UTF-8 even though the loaded one was not, as
    // the next check shows.
    EXPECT_EQ(saved.find("\xEF\xBF\xBD"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Name=ged\xC3\xA4mpfte \xE2\x82\xAC \xE2\x80\x93 neu"), std::string::npos)
        << saved;
}

TEST_F(SheetCommands, AMissingListEntryIsReportedAndRemoved) {
    TestForm& f = Open();
    AddBox(1, 1, 2, 2);
    const QString gone = home.path() + "/weg.kvd";
    f.History->AddEntry(gone);
    // Calls the handler with the path directly, as choosing the list entry would.
    f.LoadDataListClick(gone);
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_EQ(answers.messages[0].text, "Datei:" + gone + " nicht gefunden!");
    EXPECT_TRUE(ListEntries(f).isEmpty());
    EXPECT_EQ(f.Blatt.Boxes.size(), 1u);  // the current sheet stays
}

TEST_F(SheetCommands, FilesThatCannotBeSheetsAreReportedAndKeptApart) {
    TestForm& f = Open();
    AddBox(1, 1, 2, 2);
    const std::string sheet = Home() + "/gut.kvd";
    answers.saveAnswers = {QString::fromStdString(sheet)};
    // Gives the form a good sheet with a name and one list entry, which every failed load below
    // must leave alone. It also clears the changed flag, so no question about saving adds to the
    // messages.
    f.SaveAsBtnClick();
    const std::string dir = Home() + "/ordner.kvd";
    QDir().mkpath(QString::fromStdString(dir));
    // Beyond the largest sheet file (a sparse file: it takes no room on the disk).
    const std::string huge = Home() + "/riesig.kvd";
    {
        std::ofstream out(huge, std::ios::binary);
        out << "[Global]\nCount=1\n";
    }
    // One byte over the limit, so the smallest size that must be refused. The start of the file is
    // a valid sheet: only the size can be the reason.
    std::filesystem::resize_file(huge, kMaxSheetFileSize + 1);
    const std::string binary = Home() + "/bild.kvd";
    {
        std::ofstream out(binary, std::ios::binary);
        // The zeros come from a std::string because a plain literal would end at the first one
        // when streamed.
        out << "\x89PNG\r\n\x1a\n" << std::string(100, '\0');
    }
    const std::string fifo = Home() + "/rohr.kvd";
    // Opening a pipe for reading normally blocks until a writer appears, so a loader that opened
    // the path before checking its kind would hang the test here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // nothing ever writes into it
    for (const std::string& bad : {dir, huge, binary, fifo}) {
        answers.messages.clear();
        answers.openAnswers = {{QString::fromStdString(bad)}};
        f.LoadBtnClick();
        ASSERT_EQ(answers.messages.size(), 1u) << bad;
        EXPECT_EQ(answers.messages[0].type, platform::MsgType::Error);
        // The folder and the pipe share the last message; the size and the content have one each.
        // All of them show the path shortened to 20.
        EXPECT_EQ(answers.messages[0].text.toStdString(),
                  bad == huge
                      ? "Datei " + common::ShortenPath(huge, 20) + " ist zu groß für Blattdaten!"
                  : bad == binary ? "Keine Blattdaten in " + common::ShortenPath(binary, 20)
                                  : "Datei " + common::ShortenPath(bad, 20) + " ist keine Datei!")
            << bad;
        EXPECT_EQ(f.Blatt.Boxes.size(), 1u) << bad;
        EXPECT_EQ(f.Blatt.SheetFile, sheet) << bad;
        EXPECT_EQ(ListEntries(f).size(), 1) << bad;  // only the good one is listed
    }
    // The next save still goes to the sheet's own file; the others stay as they were.
    f.Blatt.Modified = true;
    f.SaveItemClick();
    EXPECT_EQ(ReadAll(binary).substr(0, 4), "\x89PNG");
    EXPECT_EQ(platform::ProfileFile(sheet).ReadString("Global", "Count", ""), "1");
}

TEST_F(SheetCommands, PrintingToAPortAsksFirst) {
    TestForm& f = Open();
    AddBox(1, 1, 2, 2);
    answers.messageAnswers = {platform::MsgResult::No};
    f.PrintBtnClick();
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_EQ(answers.messages[0].text, "Ausdruck auf LPT3 starten?");

    // A port number the menu does not have is asked for too, then reported.
    f.Printer = 7;
    answers.messageAnswers = {platform::MsgResult::Yes};
    f.PrintBtnClick();
    // Messages add up over both attempts: [0] is the first question, [1] this one, [2] the error.
    EXPECT_EQ(answers.messages[1].text, "Ausdruck auf LPT7 starten?");
    ASSERT_EQ(answers.messages.size(), 3u);
    EXPECT_EQ(answers.messages[2].type, platform::MsgType::Error);
    EXPECT_EQ(answers.messages[2].text, "Fehler beim Schreiben nach LPT7");
}

// A printer program that takes nothing holds the run: the notice tells of it, the window's
// events go on meanwhile with the sheet out of reach, and closing the notice or the window,
// or Escape on either, ends the run without a message, the program killed and gone. A close
// then goes on as any close does.
TEST_F(SheetCommands, TheUserEndsARunThatAPrinterProgramHolds) {
    enum class By { ClosingTheWindow, EscapeOnTheWindow, ClosingTheNotice, EscapeOnTheNotice };
    struct Case {
        const char* what;
        std::size_t epsBytes;  // beyond what a pipe holds: the run waits in a write
        By by;
        const char* prompt;  // of the notice while the run waits
    };
    for (const Case& c :
         {Case{"a large job, the window closed", 512 * 1024, By::ClosingTheWindow,
               "wird auf LPT1 gedruckt!"},
          Case{"a job the pipe holds, Escape", 0, By::EscapeOnTheWindow,
               "Warten, bis das Druckerprogramm fertig ist"},
          Case{"a large job, the notice closed", 512 * 1024, By::ClosingTheNotice,
               "wird auf LPT1 gedruckt!"},
          Case{"a job the pipe holds, Escape on the notice", 0, By::EscapeOnTheNotice,
               "Warten, bis das Druckerprogramm fertig ist"}}) {
        SCOPED_TRACE(c.what);
        {
            // The leading "|" makes the port a program instead of a device. `sleep` never reads
            // its input, so whatever the pipe cannot hold stays unwritten.
            std::ofstream(Home() + "/ports.ini") << "[Ports]\nLPT1=|sleep 1000\n";
            std::ofstream eps(Home() + "/gross.eps", std::ios::binary);
            eps << "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n";
            // Each step counts 40 but writes 31 bytes, so 512 * 1024 gives 13108 lines or about
            // 406 KB, still far more than the usual 64 KiB of a pipe. With 0 only the header is
            // written. The block then closes the file before the form reads it.
            for (std::size_t n = 0; n < c.epsBytes; n += 40)
                eps << "0 0 moveto 10 10 lineto stroke\n";
        }
        TestForm& f = Open();
        AddBox(1, 1, 2, 2, bkBoundingBox, Home() + "/gross.eps");
        f.Blatt.Modified = true;
        f.PortsDir = Home();
        f.Printer = 1;
        answers.messages.clear();
        // "Yes" starts the run. "No" is for the question about the changed sheet, which only
        // closing the window brings up.
        answers.messageAnswers = {platform::MsgResult::Yes, platform::MsgResult::No};
        common::THinweis& notice = f.Notice();
        f.PrintBtnClick();
        // Waits for the prompt as well as the window: the text tells whether the run is stuck in a
        // write or has written everything and waits for the program to end.
        platform::testing::RunEventsUntil([&] {
            return notice.isVisible() && notice.MsgPrompt->text() == QString::fromUtf8(c.prompt);
        });
        EXPECT_TRUE(f.Run().Running());
        EXPECT_EQ(notice.windowTitle(), "EPS-Dateien drucken");
        EXPECT_FALSE(f.centralWidget()->isEnabled());
        EXPECT_FALSE(f.menuBar()->isEnabled());
        if (c.by == By::ClosingTheWindow && c.epsBytes > 0) {
            testing_support::SaveGrab(&notice, "collavo_notice");
            testing_support::SaveGrab(&f, "collavo_during_run");
        }
        switch (c.by) {
            case By::ClosingTheWindow:
                f.close();
                break;
            case By::EscapeOnTheWindow:
                PressKey(&f, Qt::Key_Escape);
                break;
            case By::ClosingTheNotice:
                notice.close();
                break;
            case By::EscapeOnTheNotice:
                QTest::keyClick(&notice, Qt::Key_Escape);
                break;
        }
        platform::testing::RunEventsUntil([&] { return !f.Run().Running(); });
        EXPECT_FALSE(notice.isVisible());
        errno = 0;
        // Returns -1 with ECHILD only if the process has no child at all: 0 would mean one still
        // running, a process id one that had ended but was never collected.
        EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);
        QString asked;
        // Joined into one string, so a single comparison checks the texts, their order and that no
        // further message came.
        for (const auto& m : answers.messages) asked += m.text + "|";
        if (c.by == By::ClosingTheWindow) {
            EXPECT_EQ(asked.toStdString(), "Ausdruck auf LPT1 starten?|Blatt speichern?|");
            EXPECT_FALSE(f.isVisible());
        } else {
            EXPECT_EQ(asked.toStdString(), "Ausdruck auf LPT1 starten?|");
            EXPECT_TRUE(f.isVisible());
            EXPECT_TRUE(f.centralWidget()->isEnabled() && f.menuBar()->isEnabled());
        }
    }
}

TEST_F(SheetCommands, PrintingIntoAFile) {
    TestForm& f = Open();
    // A real file, since its content must turn up in the job below.
    const std::string eps = WriteEps("k.eps", "0 0 100 100");
    answers.openAnswers = {{QString::fromStdString(eps)}};
    f.InsertBtnClick();
    Click(f, PixelAt(800, 800));
    f.SelectPrinter(0);
    // No value stands for a cancelled dialog.
    answers.inputs = {std::nullopt};
    f.PrintBtnClick();  // cancelled: nothing is written
    EXPECT_FALSE(QFile::exists(home.path() + "/KVD.PS"));
    EXPECT_EQ(answers.inputRequests.at(0).caption, "Druckausgabe");
    EXPECT_EQ(answers.inputRequests.at(0).prompt, "Dateiname");
    EXPECT_EQ(answers.inputRequests.at(0).value, "KVD.PS");

    answers.inputs = {QString("auftrag")};
    f.PrintBtnClick();
    // Printing to a file also goes on in the event loop after the click returns; the job is
    // complete only when the run has ended.
    platform::testing::RunEventsUntil([&] { return !f.Run().Running(); });
    // The name is kept as typed; the folder and ".PS" are added only for the output path.
    EXPECT_EQ(f.PrintFile, "auftrag");
    EXPECT_EQ(f.StatusText->text(), "Ausgabe nach " + home.path() + "/auftrag.PS");
    const std::string job = ReadAll(Home() + "/auftrag.PS");
    // Searching backwards from position 0 can only match at the very start, so this means "begins
    // with".
    EXPECT_EQ(job.rfind("%!PS-Adobe\r\n", 0), 0u);
    EXPECT_NE(job.find("0 0 moveto 10 10 lineto stroke"), std::string::npos);
    EXPECT_NE(job.find("showpage end\r\n"), std::string::npos);
    EXPECT_TRUE(answers.messages.empty());
}

TEST_F(SheetCommands, TheSampleSheetLoads) {
    TestForm& f = Open();
    SetPaintBoxSize({560, 760});
    const QString samples = QStringLiteral(SUITE_SOURCE_DIR "/samples");
    QFile in(samples + "/collavo-beispiel.kvd.in");
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QString sheet = home.path() + "/beispiel.kvd";
    QFile out(sheet);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The template holds @DIR@ where the samples folder belongs, so the sheet's paths fit wherever
    // the sources lie.
    out.write(QString::fromUtf8(in.readAll()).replace("@DIR@", samples).toUtf8());
    out.close();
    f.LoadDataListClick(sheet);
    ASSERT_EQ(f.Blatt.Boxes.size(), 4u);
    EXPECT_TRUE(answers.messages.empty());
    EXPECT_EQ(Box(2).BBox, bkText);
    EXPECT_GT(Box(2).XSize, 5.0);  // measured on loading
    // The EPS files are real ones: refreshing finds their bounding boxes.
    f.UpdateBtnClick();
    // A missing EPS file would cost its box and bring a message, so silence and four boxes mean
    // that all were found.
    EXPECT_TRUE(answers.messages.empty());
    EXPECT_EQ(f.Blatt.Boxes.size(), 4u);
    // The box's left and right edges in points, at 28.35 points per cm: 283 / 28.35 is about 9.98
    // cm.
    EXPECT_NEAR(Box(0).XSize, (333 - 50) / 28.35, 1e-9);
    Paint();
    testing_support::SaveGrab(&f, "collavo_sample_sheet");
}

}  // namespace
}  // namespace collavo::testing
