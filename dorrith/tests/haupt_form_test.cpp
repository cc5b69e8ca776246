// Dorrith's window, driven offscreen through its handlers, with the dialogs answered by
// scripts, in a scratch directory as the current directory.
#include "dorrith/haupt_form.h"

#include "common/core/win_sub.h"
#include "common/widgets/float_edit.h"
#include "common/widgets/history_list.h"
#include "common/widgets/notice_window.h"
#include "common/widgets/print_run.h"
#include "common/widgets/radio_group.h"
#include "common/widgets/verz_dialog.h"
#include "dorrith/print_loop.h"
#include "platform/testing/event_wait.h"
#include "platform/testing/layout_check.h"
#include "platform/testing/recording_answerer.h"
#include "platform/testing/scripted_dialog.h"
#include "platform/testing/user_input.h"

#include <QAbstractItemView>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <vector>

namespace dorrith {
namespace {

// The dialogs answer their modal showing with a script.
using ScriptedVerzDialog = platform::testing::ScriptedDialog<common::TVerzDialog>;
using ScriptedSizeDialog = platform::testing::ScriptedDialog<common::TSizeDialog>;

QString ReadText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

void WriteText(const QString& path, const QString& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

class HauptFormTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDir::setCurrent(dir.path())); }
    void TearDown() override {
        form.reset();
        QDir::setCurrent(saved);
    }
    QString Path(const QString& name) const { return dir.path() + '/' + name; }
    QString Ini() const { return Path("dorrith.INI"); }
    // Creates the form as the program does and shows it for the first time.
    THauptForm& Start() {
        form = std::make_unique<THauptForm>("dorrith");
        form->SetDialogs(&verzDialog, &sizeDialog, &hinweis);
        form->show();
        return *form;
    }
    void End() { form.reset(); }
    void Click(common::TRadioGroup* group, int item) { group->Button(item)->click(); }
    // The run the last press started is over (it works on a thread of its own).
    void WaitForRun(THauptForm& f) {
        platform::testing::RunEventsUntil([&] { return !f.Run()->Running(); });
    }
    void Print(THauptForm& f) {
        f.DruckBtn->click();
        WaitForRun(f);
    }

    QString saved = QDir::currentPath();
    QTemporaryDir dir;
    platform::testing::ScopedRecordingAnswerer answerer;
    ScriptedVerzDialog verzDialog;
    ScriptedSizeDialog sizeDialog;
    common::THinweis hinweis;
    std::unique_ptr<THauptForm> form;
};

TEST_F(HauptFormTest, FirstStartWithoutSettingsShowsTheDefaults) {
    THauptForm& f = Start();
    EXPECT_EQ(f.windowTitle(), "Dorrith");
    EXPECT_EQ(QString::fromStdString(f.IniFileName), Ini());
    EXPECT_EQ(f.LayoutRG->ItemIndex(), 0);
    EXPECT_EQ(f.DuplexRG->ItemIndex(), 0);
    EXPECT_EQ(f.Printer, 3);
    EXPECT_EQ(f.PrinterRG->ItemIndex(), 3);
    EXPECT_EQ(f.PrinterRG->Button(3)->text(), " LPT3");
    EXPECT_FALSE(f.PrtFileEdit->isVisible());
    EXPECT_EQ(f.PrtFileEdit->text(), "KVD.PS");
    EXPECT_DOUBLE_EQ(f.Paper.Width, 21.0);
    EXPECT_DOUBLE_EQ(f.Paper.Height, 29.6);
    EXPECT_EQ(f.KopEdit->value(), 1);
    EXPECT_EQ(f.KopEdit->minimum(), 1);
    EXPECT_EQ(f.KopEdit->maximum(), 255);
    EXPECT_TRUE(f.VerzEdit->currentText().isEmpty());
    EXPECT_TRUE(f.DruckBtn->isDefault());
    EXPECT_EQ(f.minimumSize(), f.maximumSize());  // fixed size
}

struct StoredCase {
    const char* config;
    int layout;
    int duplex;
    int printer;
    int printerItem;
    bool fileShown;
};

class StoredSettings : public HauptFormTest, public testing::WithParamInterface<StoredCase> {};

TEST_P(StoredSettings, AreShownOrReplacedWhenOutOfRange) {
    WriteText(Ini(), QString("[Config]\n") + GetParam().config);
    THauptForm& f = Start();
    EXPECT_EQ(f.LayoutRG->ItemIndex(), GetParam().layout);
    EXPECT_EQ(f.DuplexRG->ItemIndex(), GetParam().duplex);
    EXPECT_EQ(f.Printer, GetParam().printer);
    EXPECT_EQ(f.PrinterRG->ItemIndex(), GetParam().printerItem);
    EXPECT_EQ(f.PrtFileEdit->isVisible(), GetParam().fileShown);
}

INSTANTIATE_TEST_SUITE_P(
    Config, StoredSettings,
    testing::Values(StoredCase{"Layout=1\nDuplex=1\nPrinter=0\n", 1, 1, 0, 2, true},
                    StoredCase{"Layout=2\nDuplex=-1\nPrinter=2\n", 0, 0, 2, 1, false},
                    StoredCase{"Layout=-1\nDuplex=2 ; comment\nPrinter=4\n", 0, 0, 4, 4, false},
                    // An output the group cannot show falls back to the default port.
                    StoredCase{"Printer=9\n", 0, 0, 3, 3, false},
                    StoredCase{"Printer=-1\n", 0, 0, 3, 3, false}));

TEST_F(HauptFormTest, OutputChoiceShowsTheFileFieldOnlyForTheFile) {
    THauptForm& f = Start();
    struct Step {
        int item;
        int printer;
        bool fileShown;
    };
    for (const Step& step : {Step{2, 0, true}, Step{3, 3, false}, Step{0, 1, false},
                             Step{2, 0, true}, Step{1, 2, false}, Step{4, 4, false}}) {
        Click(f.PrinterRG, step.item);
        EXPECT_EQ(f.Printer, step.printer) << step.item;
        EXPECT_EQ(f.PrtFileEdit->isVisible(), step.fileShown) << step.item;
        EXPECT_EQ(f.PrinterRG->ItemIndex(), step.item);
    }
}

TEST_F(HauptFormTest, ThreeChosenFilesFillBothFields) {
    THauptForm& f = Start();
    f.VerzEdit->setEditText("/anders");
    answerer.openAnswers = {QStringList{"/daten/ps/a.ps", "/daten/ps/b.eps", "/daten/ps/c.ps"}};
    f.FileBtnClick();
    ASSERT_EQ(answerer.fileRequests.size(), 1u);
    const platform::FileRequest& request = answerer.fileRequests[0];
    EXPECT_EQ(request.title, "Postscript-Dateien auswählen");
    EXPECT_EQ(request.directory, "/anders");
    EXPECT_EQ(request.filter, "Postscript|*.ps;*.eps|alle|*.*");
    EXPECT_EQ(request.defaultSuffix, "ps");
    EXPECT_TRUE(request.multiple);
    EXPECT_TRUE(request.mustExist);
    EXPECT_EQ(f.VerzEdit->currentText(), "/daten/ps/");
    EXPECT_EQ(f.FileEdit->currentText(), "a.ps;b.eps;c.ps");
    EXPECT_EQ(f.VerzEdit->History(), QStringList{"/daten/ps/"});
    EXPECT_EQ(f.FileEdit->History(), QStringList{"a.ps;b.eps;c.ps"});

    // The same directory again adds nothing to its history; a cancelled dialog changes nothing.
    answerer.openAnswers = {QStringList{"/daten/ps/d.ps"}};
    f.FileBtnClick();
    EXPECT_EQ(f.VerzEdit->History(), QStringList{"/daten/ps/"});
    EXPECT_EQ(f.FileEdit->currentText(), "d.ps");
    answerer.openAnswers = {QStringList()};
    f.FileBtnClick();
    EXPECT_EQ(f.FileEdit->currentText(), "d.ps");
}

TEST_F(HauptFormTest, TypingInTheDirectoryFieldResetsTheFileField) {
    THauptForm& f = Start();
    f.FileEdit->setEditText("brief.ps");
    f.VerzEdit->setEditText("/tmp");  // the program's own change does nothing
    EXPECT_EQ(f.FileEdit->currentText(), "brief.ps");
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(f.VerzEdit, &key);
    EXPECT_EQ(f.VerzEdit->currentText(), "/tmpx");
    EXPECT_EQ(f.FileEdit->currentText(), "*.ps;*.eps");
    EXPECT_EQ(f.FileEdit->History(), QStringList{"*.ps;*.eps"});
}

// The user's own steps on the shown window: the file chosen in the file dialog, or named at
// start, is the one that prints, however the focus moves through the fields before
// "Drucken"; only another directory brings back the patterns.
TEST_F(HauptFormTest, TheChosenFileIsTheFileThatPrints) {
    using platform::testing::ClickInto;
    const QString folder = Path("ps");
    ASSERT_TRUE(QDir().mkdir(folder));
    for (const char* name : {"tides.ps", "harbour.ps"})
        ASSERT_TRUE(QFile::copy(QString(SUITE_TESTDATA_DIR) + '/' + name, folder + '/' + name));
    // The folder is an older entry of the directory history, not the newest.
    WriteText(Ini(), "[Config]\nPrinter=0\nPrintFile=" + Path("out.ps") +
                         "\n[Directories]\nHistory0=" + dir.path() + "/\nHistory1=" + folder +
                         "/\n");
    auto printed = [&] {
        const QString out = ReadText(Path("out.ps"));
        QFile::remove(Path("out.ps"));
        QStringList jobs;
        if (out.contains("%%Creator: GNU Enscript")) jobs << "tides";
        if (out.contains("%%Creator: groff")) jobs << "harbour";
        return jobs.join(' ').toStdString();
    };
    THauptForm& f = Start();
    // "Drucken" starts the run; the window takes its outcome once it is over.
    auto print = [&] {
        ClickInto(f.DruckBtn);
        platform::testing::RunEventsUntil([&] { return !f.Run()->Running(); });
    };
    ASSERT_TRUE(platform::testing::ShowActive(&f));
    answerer.openAnswers = {{folder + "/tides.ps"}};
    ClickInto(f.FileBtn);
    EXPECT_EQ(f.FileEdit->currentText(), "tides.ps");
    ClickInto(f.VerzEdit);
    print();
    EXPECT_EQ(f.FileEdit->currentText(), "tides.ps");
    EXPECT_EQ(printed(), "tides");

    // Named at start (dorrith ps/harbour.ps), then Enter in the directory field.
    f.TakeFiles({folder + "/harbour.ps"});
    ClickInto(f.VerzEdit);
    QTest::keyClick(f.VerzEdit, Qt::Key_Return);
    ClickInto(f.FileEdit);
    print();
    EXPECT_EQ(f.FileEdit->currentText(), "harbour.ps");
    EXPECT_EQ(printed(), "harbour");

    // Another directory picked from the list: the patterns.
    f.VerzEdit->showPopup();
    QAbstractItemView* view = f.VerzEdit->view();
    const QRect item =
        view->visualRect(view->model()->index(f.VerzEdit->findText(folder + '/'), 0));
    f.VerzEdit->hidePopup();
    f.VerzEdit->setEditText(dir.path() + '/');
    f.VerzEdit->showPopup();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
    EXPECT_EQ(f.VerzEdit->currentText(), folder + '/');
    EXPECT_EQ(f.FileEdit->currentText(), "*.ps;*.eps");
}

TEST_F(HauptFormTest, LeavingAFieldAddsItsTextToItsHistory) {
    THauptForm& f = Start();
    f.VerzEdit->setEditText("/daten");
    f.FileEdit->setEditText("*.eps");
    for (QWidget* field : {static_cast<QWidget*>(f.VerzEdit), static_cast<QWidget*>(f.FileEdit)}) {
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(field, &leave);
    }
    EXPECT_EQ(f.VerzEdit->History(), QStringList{"/daten"});
    EXPECT_EQ(f.FileEdit->History(), QStringList{"*.eps"});
}

// A mistyped file list is not kept: a run that finds nothing leaves the print file and the
// list's history as they were before the list was typed, also when the field is left again.
TEST_F(HauptFormTest, AListThatFindsNothingStaysOutOfTheHistory) {
    ASSERT_TRUE(QFile::copy(QString(SUITE_TESTDATA_DIR) + "/tides.ps", Path("tides.ps")));
    WriteText(Path("out.ps"), "last week's jobs\n");
    THauptForm& f = Start();
    Click(f.PrinterRG, 2);
    f.PrtFileEdit->setText("out.ps");
    f.VerzEdit->setEditText(dir.path());
    QStringList before;
    for (int i = 15; i >= 1; --i) {
        before.prepend("old" + QString::number(i) + ".ps");
        f.FileEdit->AddEntry(before.front());
    }
    auto leaveAndPrint = [&](const QString& list) {
        answerer.messages.clear();
        f.FileEdit->setEditText(list);
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(f.FileEdit, &leave);
        Print(f);
        QApplication::sendEvent(f.FileEdit, &leave);
    };
    for (const QString& typo : {QStringLiteral("tides.sp"), QStringLiteral("old3.ps")}) {
        leaveAndPrint(typo);
        EXPECT_EQ(answerer.messageTexts(), QStringList{typo.toUpper() + " nicht gefunden!"});
        EXPECT_EQ(f.FileEdit->History().join('|').toStdString(), before.join('|').toStdString());
        EXPECT_EQ(f.FileEdit->currentText(), typo);  // left to be corrected
        EXPECT_EQ(ReadText(Path("out.ps")), "last week's jobs\n");
    }
    // A list that printed something is kept, even with a piece that found nothing.
    leaveAndPrint("tides.ps;tides.sp");
    EXPECT_EQ(f.FileEdit->History().front(), "tides.ps;tides.sp");
    EXPECT_TRUE(ReadText(Path("out.ps")).startsWith("%!PS-Adobe"));
    // And the list that found nothing before is kept once its file is there.
    leaveAndPrint("old3.ps");
    ASSERT_TRUE(QFile::copy(Path("tides.ps"), Path("old3.ps")));
    Print(f);
    EXPECT_EQ(f.FileEdit->History().front(), "old3.ps");
}

TEST_F(HauptFormTest, DirectoryDialogSetsTheDirectoryAndThePatterns) {
    THauptForm& f = Start();
    ASSERT_TRUE(QDir().mkdir(Path("briefe")));
    f.VerzEdit->setEditText(dir.path());
    f.FileEdit->setEditText("x.ps");
    verzDialog.script = [&](ScriptedVerzDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Verzeichnis für PS-Dateien");
        EXPECT_EQ(d.Directory(), dir.path());
        EXPECT_TRUE(d.HomeDir.isEmpty());
        d.SetDirectory(Path("briefe"));
        return int(QDialog::Accepted);
    };
    f.VerzWahlBtnClick();
    EXPECT_EQ(f.VerzEdit->currentText(), Path("briefe"));
    EXPECT_EQ(f.VerzEdit->History(), QStringList{Path("briefe")});
    EXPECT_EQ(f.FileEdit->currentText(), "*.ps;*.eps");

    verzDialog.script = [](ScriptedVerzDialog&) { return int(QDialog::Rejected); };
    f.FileEdit->setEditText("y.ps");
    f.VerzWahlBtnClick();
    EXPECT_EQ(f.FileEdit->currentText(), "y.ps");
}

TEST_F(HauptFormTest, PaperSizeDialogWorksOnThePaper) {
    THauptForm& f = Start();
    sizeDialog.script = [](ScriptedSizeDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Postscript-Drucker");
        d.HeightEdit->SetValue(42.0);
        d.WidthEdit->SetValue(29.7);
        return int(QDialog::Accepted);
    };
    f.FormatBtnClick();
    EXPECT_DOUBLE_EQ(f.Paper.Height, 42.0);
    EXPECT_DOUBLE_EQ(f.Paper.Width, 29.7);
}

TEST_F(HauptFormTest, InfoNamesProgramAndVersion) {
    Start().InfoBtnClick();
    ASSERT_EQ(answerer.messages.size(), 1u);
    EXPECT_EQ(answerer.messages[0].caption, "Info");
    EXPECT_EQ(answerer.messages[0].type, platform::MsgType::Information);
    EXPECT_TRUE(answerer.messages[0].text.startsWith("Dorrith - Vers. 2.11\n"));
}

class SettingsAtTheEnd : public HauptFormTest, public testing::WithParamInterface<char> {
protected:
    void SetUp() override {
        HauptFormTest::SetUp();
        previous = common::DecimalChar();
        common::SetDecimalChar(GetParam());
    }
    void TearDown() override {
        HauptFormTest::TearDown();
        common::SetDecimalChar(previous);
    }
    char previous = '.';
};

TEST_P(SettingsAtTheEnd, AreWrittenWithTheRegionalSeparator) {
    Start();
    End();
    const QString ini = ReadText(Ini());
    const QString sep(GetParam());
    EXPECT_TRUE(ini.contains("PaperHeight=  29" + sep + "6\n")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("PaperWidth=  21" + sep + "0\n")) << ini.toStdString();
    for (const char* line : {"Layout=0\n", "Duplex=0\n", "Printer=3\n", "PrintFile=KVD.PS\n"})
        EXPECT_TRUE(ini.contains(line)) << line;
    EXPECT_DOUBLE_EQ(Start().Paper.Height, 29.6);
}

INSTANTIATE_TEST_SUITE_P(Separators, SettingsAtTheEnd, testing::Values('.', ','),
                         [](const testing::TestParamInfo<char>& info) {
                             return info.param == '.' ? std::string("Point") : std::string("Comma");
                         });

TEST_F(HauptFormTest, SettingsAndHistoriesSurviveARestart) {
    {
        THauptForm& f = Start();
        Click(f.LayoutRG, 1);
        Click(f.DuplexRG, 1);
        Click(f.PrinterRG, 2);
        f.PrtFileEdit->setText("auftrag.ps");
        f.Paper = {14.8, 21.0};
        f.VerzEdit->AddEntry("/alt");
        f.VerzEdit->AddEntry("/neu/jörg");
        f.FileEdit->AddEntry("*.ps;*.eps");
        f.FileEdit->AddEntry("a.ps;b.ps");
        End();
    }
    THauptForm& f = Start();
    EXPECT_EQ(f.LayoutRG->ItemIndex(), 1);
    EXPECT_EQ(f.DuplexRG->ItemIndex(), 1);
    EXPECT_EQ(f.Printer, 0);
    EXPECT_TRUE(f.PrtFileEdit->isVisible());
    EXPECT_EQ(f.PrtFileEdit->text(), "auftrag.ps");
    EXPECT_DOUBLE_EQ(f.Paper.Width, 14.8);
    EXPECT_EQ(f.VerzEdit->History(), (QStringList{"/neu/jörg", "/alt"}));
    EXPECT_EQ(f.VerzEdit->currentText(), "/neu/jörg");  // the first entry is shown
    EXPECT_EQ(f.FileEdit->currentText(), "a.ps;b.ps");
    EXPECT_EQ(f.FileEdit->count(), 2);
}

TEST_F(HauptFormTest, ClosingWritesSettingsAndHistoriesAsOneReplace) {
    WriteText(Ini(), "; eigene Notiz\n[Directories]\nHistory0=/alt\n");
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(dir.path()).constData(), IN_MOVED_TO), 0);
    THauptForm& f = Start();
    f.VerzEdit->AddEntry("/neu");
    f.FileEdit->AddEntry("a.ps");
    End();
    int replaces = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = read(watch, events, sizeof events)) > 0;)
        for (char* p = events; p < events + n;
             p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
            ++replaces;
    close(watch);
    EXPECT_EQ(replaces, 1);
    const QString ini = ReadText(Ini());
    for (const char* line : {"; eigene Notiz\n", "History0=/neu\nHistory1=/alt\n", "Layout=0\n",
                             "[Files]\nHistory0=a.ps\n"})
        EXPECT_TRUE(ini.contains(line)) << line << " in\n" << ini.toStdString();
}

// A settings file that is not one (the crash of old) is named once, the defaults are shown,
// and neither the settings nor the histories replace it at the end.
TEST_F(HauptFormTest, UnreadableSettingsAreReportedOnceAndLeftAlone) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("dorrith.INI"));
    ASSERT_TRUE(QDir(dir.path() + "/dorrith.INI").mkdir("inside"));
    THauptForm& f = Start();
    EXPECT_EQ(f.Printer, 3);
    EXPECT_EQ(f.PrtFileEdit->text(), "KVD.PS");
    f.VerzEdit->AddEntry("/neu");
    End();
    ASSERT_EQ(answerer.messages.size(), 1u);
    EXPECT_EQ(answerer.messages[0].type, platform::MsgType::Error);
    EXPECT_TRUE(answerer.messages[0].text.startsWith("Die Einstellungsdatei " + Ini() +
                                                     " kann nicht gelesen werden"))
        << answerer.messages[0].text.toStdString();
    EXPECT_TRUE(QFileInfo(Ini()).isDir());
    EXPECT_TRUE(QFileInfo(Ini() + "/inside").isDir());
}

// A folder's settings file that is a link to a file of the user's: the window neither reads
// that file as its settings nor writes its settings and histories into it at the end.
TEST_F(HauptFormTest, ASettingsFileThatIsALinkIsNeverWrittenThrough) {
    WriteText(Path("victim"), "[Config]\nPrinter=0\nPrintFile=victim\n");
    ASSERT_TRUE(QFile::link(Path("victim"), Ini()));
    THauptForm& f = Start();
    EXPECT_EQ(f.Printer, 3);
    f.VerzEdit->AddEntry("/neu");
    End();
    ASSERT_EQ(answerer.messages.size(), 1u);
    EXPECT_TRUE(answerer.messages[0].text.contains("symbolischer Link"))
        << answerer.messages[0].text.toStdString();
    EXPECT_EQ(ReadText(Path("victim")), "[Config]\nPrinter=0\nPrintFile=victim\n");
    EXPECT_TRUE(QFileInfo(Ini()).isSymLink());
}

bool GhostscriptAccepts(const QString& file, QString& errors) {
    QProcess gs;
    gs.start(GS_PROGRAM, {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", file});
    if (!gs.waitForFinished(60000)) return false;
    errors = QString::fromUtf8(gs.readAllStandardOutput() + gs.readAllStandardError());
    return gs.exitStatus() == QProcess::NormalExit && gs.exitCode() == 0 && errors.isEmpty();
}

TEST_F(HauptFormTest, DruckenWritesValidJobsIntoTheOutputFile) {
    for (const char* name : {"tides.ps", "harbour.ps"})
        ASSERT_TRUE(QFile::copy(QString(SUITE_TESTDATA_DIR) + '/' + name, Path(name)));
    THauptForm& f = Start();
    Click(f.PrinterRG, 2);
    f.PrtFileEdit->setText("ausgabe.ps");
    f.VerzEdit->setEditText(dir.path());
    f.FileEdit->setEditText("tides.ps;harbour.ps;fehlt.ps");
    Click(f.LayoutRG, 1);
    f.KopEdit->setValue(2);

    const PrintRequest request = f.MakePrintRequest();
    EXPECT_EQ(request.fileList, "tides.ps;harbour.ps;fehlt.ps");
    EXPECT_EQ(request.printer, 0);
    EXPECT_EQ(request.copies, 2);
    EXPECT_EQ(request.layout, 1);
    EXPECT_EQ(request.duplex, 0);

    f.DruckBtnClick();
    WaitForRun(f);
    EXPECT_FALSE(hinweis.isVisible());
    ASSERT_EQ(answerer.messages.size(), 1u);
    EXPECT_EQ(answerer.messages[0].text, "FEHLT.PS nicht gefunden!");
    const QString out = ReadText(Path("ausgabe.ps"));
    EXPECT_TRUE(out.startsWith("%!PS-Adobe"));
    EXPECT_TRUE(out.trimmed().endsWith("%%EOF"));
    EXPECT_NEAR(f.Scale, 20.0 / 28.6, 1e-9);
    QString errors;
    EXPECT_TRUE(GhostscriptAccepts(Path("ausgabe.ps"), errors)) << errors.toStdString();
}

// A printer program that takes nothing holds the run until the window is closed: the window
// stays alive meanwhile with its controls disabled, and closing it ends the run without a
// message; the window closes once the run is over.
TEST_F(HauptFormTest, ClosingTheWindowEndsARunThatAPrinterProgramHolds) {
    QString doc = "%!PS\n";
    while (doc.size() < 512 * 1024) doc += "(a line for a printer that takes none) show\n";
    WriteText(Path("held.ps"), doc);
    WriteText(Path("ports.ini"), "[Ports]\nLPT1=|sleep 1000\n");
    THauptForm& f = Start();
    f.PortsDir = dir.path().toStdString();
    Click(f.PrinterRG, 0);
    f.VerzEdit->setEditText(dir.path());
    f.FileEdit->setEditText("held.ps");
    QTest::mouseClick(f.DruckBtn, Qt::LeftButton);
    platform::testing::RunEventsUntil([&] { return hinweis.isVisible(); });
    EXPECT_TRUE(f.Run()->Running());
    EXPECT_FALSE(f.DruckBtn->isEnabled());
    EXPECT_FALSE(f.VerzEdit->isEnabled());
    EXPECT_FALSE(f.EndeBtn->isEnabled());
    f.close();
    EXPECT_TRUE(f.isVisible());  // until the run is over
    WaitForRun(f);
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(hinweis.isVisible());
    EXPECT_TRUE(answerer.messages.empty()) << answerer.messages[0].text.toStdString();
}

// A slow printer program still reads the end of the job after the last file: the notice says
// that the program is waited for and stays until it has ended; the controls are disabled all
// the while (a click on "Drucken" starts nothing) and come back after.
TEST_F(HauptFormTest, TheNoticeStaysWhileASlowPrinterProgramIsWaitedFor) {
    QString doc = "%!PS\n";
    while (doc.size() < 256 * 1024) doc += "(a line of a document on a slow printer) show\n";
    WriteText(Path("slow.ps"), doc);
    const QString pidFile = Path("pid");
    WriteText(Path("ports.ini"), "[Ports]\nLPT1=|sh -c \"echo $$ >'" + pidFile + "'; exec " +
                                     SLOW_READER_PROGRAM + " 1024 5\"\n");
    THauptForm& f = Start();
    f.PortsDir = dir.path().toStdString();
    Click(f.PrinterRG, 0);
    f.VerzEdit->setEditText(dir.path());
    f.FileEdit->setEditText("slow.ps");

    // What the notice showed, and the window then, at each showing and hiding.
    struct Seen {
        QString prompt;
        bool controlsEnabled;
        bool programGone;
    };
    std::vector<Seen> shown, hidden;
    auto programGone = [&] {
        const QString pid = ReadText(pidFile).trimmed();
        return !pid.isEmpty() && ::kill(pid.toInt(), 0) != 0;
    };
    class Filter : public QObject {
    public:
        std::function<void(QEvent::Type)> seen;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Show || e->type() == QEvent::Hide) seen(e->type());
            return false;
        }
    } filter;
    int pictures = 0;
    filter.seen = [&](QEvent::Type type) {
        const Seen now{hinweis.MsgPrompt->text(), f.DruckBtn->isEnabled(), programGone()};
        (type == QEvent::Show ? shown : hidden).push_back(now);
        if (type != QEvent::Show || now.prompt != "Warten, bis das Druckerprogramm fertig ist")
            return;
        // A click on the disabled button while the program is waited for does nothing.
        QTest::mouseClick(f.DruckBtn, Qt::LeftButton);
        if (pictures++ == 0) {
            testing_support::SaveGrab(&hinweis, "dorrith_notice_waiting");
            testing_support::SaveGrab(&f, "dorrith_during_run");
        }
    };
    hinweis.installEventFilter(&filter);
    Print(f);
    hinweis.removeEventFilter(&filter);

    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].prompt, "wird auf LPT1 gedruckt!");
    EXPECT_EQ(shown[1].prompt, "Warten, bis das Druckerprogramm fertig ist");
    EXPECT_FALSE(shown[1].controlsEnabled);
    ASSERT_EQ(hidden.size(), 2u);
    EXPECT_TRUE(hidden[1].programGone) << "the notice went before the program ended";
    EXPECT_FALSE(hidden[1].controlsEnabled);
    EXPECT_TRUE(f.DruckBtn->isEnabled());
    EXPECT_TRUE(f.VerzEdit->isEnabled());
    EXPECT_TRUE(answerer.messages.empty()) << answerer.messages[0].text.toStdString();
}

// The print file field comes from the settings file, which may have come with the folder:
// a link there is refused, as are the settings file itself and paper without usable room.
TEST_F(HauptFormTest, DruckenRefusesWhatMustNotBeWrittenAndKeepsIt) {
    ASSERT_TRUE(QFile::copy(QString(SUITE_TESTDATA_DIR) + "/tides.ps", Path("tides.ps")));
    WriteText(Path("victim"), "the user's own file\n");
    ASSERT_TRUE(QFile::link(Path("victim"), Path("KVD.PS")));
    THauptForm& f = Start();
    Click(f.PrinterRG, 2);
    f.VerzEdit->setEditText(dir.path());
    f.FileEdit->setEditText("tides.ps");
    struct Case {
        const char* printFile;
        double width;
        const char* says;
    };
    for (const Case& c :
         {Case{"KVD.PS", 21.0, "symbolischer Link"}, Case{"dorrith.INI", 21.0, "Einstellungsdatei"},
          Case{"", 21.0, "Keine Ausgabedatei angegeben"}, Case{"neu.ps", 1.0, "zu klein"}}) {
        answerer.messages.clear();
        f.PrtFileEdit->setText(c.printFile);
        f.Paper.Width = c.width;
        Print(f);
        ASSERT_EQ(answerer.messages.size(), 1u) << c.printFile;
        EXPECT_TRUE(answerer.messages[0].text.contains(QString::fromUtf8(c.says)))
            << answerer.messages[0].text.toStdString();
        EXPECT_FALSE(hinweis.isVisible());
    }
    EXPECT_EQ(ReadText(Path("victim")), "the user's own file\n");
    EXPECT_FALSE(QFile::exists(Path("neu.ps")));
}

// What `make run` shows a newcomer: the samples with their settings, one press of "Drucken".
TEST_F(HauptFormTest, SamplesPrintIntoTheirOutputFileAtTheFirstPress) {
    const QDir samples(QString(SUITE_SOURCE_DIR) + "/samples");
    const QStringList names = samples.entryList(QDir::Files);
    ASSERT_TRUE(names.contains("dorrith.INI"));
    for (const QString& name : names) ASSERT_TRUE(QFile::copy(samples.filePath(name), Path(name)));
    THauptForm& f = Start();
    ASSERT_EQ(f.Printer, 0);
    ASSERT_FALSE(f.FileEdit->currentText().isEmpty());
    // Enter in the file field presses the default button.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(f.FileEdit, &enter);
    WaitForRun(f);
    EXPECT_TRUE(answerer.messages.empty());
    const QString out = Path(f.PrtFileEdit->text());
    const QString job = ReadText(out);
    EXPECT_TRUE(job.startsWith("%!PS-Adobe"));
    QString errors;
    EXPECT_TRUE(GhostscriptAccepts(out, errors)) << errors.toStdString();
    // A second press overwrites the output and does not copy it into itself.
    QFile::remove(out);
    Print(f);
    EXPECT_EQ(ReadText(out), job);
}

TEST_F(HauptFormTest, LooksTidy) {
    WriteText(Ini(),
              "[Directories]\nHistory0=/home/ute/Dokumente/Postscript\n"
              "[Files]\nHistory0=*.ps;*.eps\n");
    THauptForm& f = Start();
    const QSet<QPair<QString, QString>> none;
    auto check = [&](const QString& name) {
        const QString png = testing_support::SaveGrab(&f, name);
        for (const std::string& problem : testing_support::LayoutProblems(&f, none))
            ADD_FAILURE() << problem << " (see " << png.toStdString() << ")";
    };
    check("dorrith_lpt3");
    Click(f.PrinterRG, 2);
    check("dorrith_file");
    // The file field lies in the third row, right of " Datei:", inside the group.
    const QRect datei = f.PrinterRG->Button(2)->geometry();
    const QRect field = f.PrtFileEdit->geometry();
    EXPECT_GT(field.left(), datei.right());
    EXPECT_TRUE(field.intersects(QRect(0, datei.top(), f.PrinterRG->width(), datei.height())));
    EXPECT_LT(field.top(), f.PrinterRG->Button(4)->geometry().bottom() + datei.height());
    EXPECT_GT(field.top(), f.PrinterRG->Button(4)->geometry().bottom() - 2);
}

}  // namespace
}  // namespace dorrith
