// The launcher's window driven offscreen: its layout in both languages, OK starting a real
// program, Cancel, the file dialog, the default-extension query, the filter dialog and what
// closing writes.
#include "kestawel/kestawel_form.h"

#include "common/widgets/filter_dialog.h"
#include "common/widgets/history_list.h"
#include "kestawel/startup.h"
#include "kestawel/texts.h"
#include "platform/profile_file.h"
#include "platform/testing/layout_check.h"
#include "platform/testing/recording_answerer.h"
#include "platform/testing/scratch_dir.h"
#include "platform/testing/x_server.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

namespace kestawel {
namespace {

using platform::testing::ScratchDir;

// A target program that writes each argument it gets on a line of its own into `out`.
std::string ArgumentWriter(const ScratchDir& dir, const std::string& out) {
    // The shell writes to a ".part" name and `mv` renames it at the end, so whoever polls for
    // `out` never reads a half-written list. The brackets make blanks and empty arguments visible:
    // no argument gives an empty file, while one empty argument would give "[]". The path stands
    // in single quotes, so it must not contain one itself.
    const std::string script =
        dir.Write("writer.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" +
                                   out + ".part'\nmv '" + out + ".part' '" + out + "'\n");
    // Without the execute right the launcher would refuse the script instead of starting it.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script;
}

// What the detached program wrote, once it has written it.
std::string AwaitFile(const std::string& file) {
    // The detached program leaves nothing to wait on, so its output file is polled: 3000 rounds of
    // 10 ms, 30 seconds at the longest. When the time is up the loop just ends, and it is left to
    // the caller's comparison to notice.
    for (int i = 0; i < 3000 && !std::filesystem::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return ScratchDir::Read(file);
}

// Each test gets a fresh folder, which serves as the launcher's current directory and thus holds
// its settings file, and an answerer that stands in for the user. The answerer records the boxes
// and dialogs asked for and replies from queues filled beforehand, so a modal dialog does not
// block the run.
class KestawelForm : public ::testing::Test {
protected:
    Launcher Settle(const std::vector<std::string>& args) {
        Launcher l = Startup(args, dir.path().string(), "kestawel");
        // A function that returns a value cannot use ASSERT_*, so a launcher that wants to stop is
        // reported here with its message and the test still runs on with it.
        EXPECT_EQ(l.stop, Launcher::Stop::None) << l.message;
        return l;
    }
    // A program the launcher may start (it does nothing).
    std::string Tool(const std::string& name) {
        const std::string file = dir.Write(name, "#!/bin/sh\n");
        // The rights are set on each call, so a test may take them away and call again with the
        // same name to get a startable tool back.
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
        return file;
    }
    std::string Ini(const std::string& section, const std::string& key) {
        return platform::ProfileFile(dir.File("kestawel.INI")).ReadString(section, key, "<none>");
    }

    ScratchDir dir;
    platform::testing::ScopedRecordingAnswerer answers;
};

TEST_F(KestawelForm, LayoutInBothLanguagesAndModes) {
    const std::string tool = Tool("lettrun");
    struct Case {
        std::vector<std::string> args;
        const char* png;
        QString erw, cancel, caption;
    };
    // The button's text follows the extension: without one it reads "Filter", with "/Etxt" it
    // reads "Typ TXT" or "Type TXT". The first call has no "/E", so its button is hidden, yet the
    // text is set all the same.
    const Case cases[] = {
        {{tool}, "kestawel_plain_de", "Filter", "Abbruch", "Aufruf: "},
        {{tool, "/E"}, "kestawel_filter_de", "Filter", "Abbruch", "Aufruf: "},
        {{tool, "/Etxt", "/PText-Datei:"}, "kestawel_ext_de", "Typ TXT", "Abbruch", "Aufruf: "},
        {{tool, "/Etxt", "/LE", "/PFile to print:"},
         "kestawel_ext_en",
         "Type TXT",
         "Cancel",
         "Calling: "},
    };
    // These carry widths from one case to the next: the comparison in the filter case needs the
    // plain case to have run before it, so the order of the table matters.
    int plainWidth = 0;
    int filterWidth = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.png);
        TKestawelForm form(Settle(c.args));
        form.show();
        const QString png = testing_support::SaveGrab(&form, c.png);
        for (const std::string& problem : testing_support::LayoutProblems(&form))
            ADD_FAILURE() << problem << " (see " << png.toStdString() << ")";
        EXPECT_EQ(form.windowTitle(), c.caption + QString::fromStdString(tool));
        EXPECT_EQ(form.ErwBtn->text(), c.erw);
        EXPECT_EQ(form.CancelBtn->text(), c.cancel);
        // The filter button and the browse button appear together, and neither does without filter
        // mode.
        EXPECT_EQ(form.ErwBtn->isVisible(), form.FilterMode);
        EXPECT_EQ(form.BrowseBtn->isVisible(), form.FilterMode);
        // The buttons end flush with the frame, and the frame with the window.
        EXPECT_EQ(form.CancelBtn->geometry().right(), form.TextBevel->geometry().right());
        EXPECT_GT(form.width(), form.TextBevel->geometry().right());
        EXPECT_LT(form.TextLabel->geometry().right(), form.TextEdit->x());
        if (c.png == std::string("kestawel_plain_de")) plainWidth = form.width();
        if (c.png == std::string("kestawel_filter_de")) {
            filterWidth = form.width();
            // The browse button is to be the sole cause of the wider window. Were the hidden
            // button's room kept in plain mode, the difference would be 0.
            EXPECT_EQ(filterWidth - plainWidth, form.BrowseBtn->width());
        }
        form.hide();
    }
}

TEST_F(KestawelForm, OkStartsTheProgramWithThePlainText) {
    const std::string out = dir.File("args.txt");
    const std::string writer = ArgumentWriter(dir, out);
    struct Case {
        std::vector<std::string> call;
        QString text;
        std::string args;
    };
    // In options "_" stands for a blank and "%" for "/", and quotes group: `-c_"a_b"_/x` becomes
    // `-c "a b" /x`, which is three arguments. The typed text is not split, so its quotes and
    // blanks survive. A leading "-" gets "./" in front so that the program does not take the file
    // for an option. With an extension even an empty text becomes ".TXT"; without one it adds no
    // argument.
    const Case cases[] = {
        // The file is one argument; shell characters are plain text, nothing runs.
        {{writer},
         "my report; $(touch pwned) `touch pwned` > x",
         "[my report; $(touch pwned) `touch pwned` > x]\n"},
        {{writer, "/O-c_\"a_b\"_/x"}, "\"quoted\" name", "[-c]\n[a b]\n[/x]\n[\"quoted\" name]\n"},
        {{writer}, "--print --printer PDF x.txt", "[./--print --printer PDF x.txt]\n"},
        {{writer, "/O-p_%q", "/Etxt"}, "report", "[-p]\n[/q]\n[report.TXT]\n"},
        {{writer, "/Etxt"}, "", "[.TXT]\n"},
        {{writer}, "", ""},
        {{writer}, "notes.md", "[notes.md]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The previous case's output has to go first, or AwaitFile would find it at once and
        // return the old arguments.
        std::filesystem::remove(out);
        {
            TKestawelForm form(Settle(c.call));
            form.show();
            form.TextEdit->setEditText(c.text);
            form.OKBtn->click();
            EXPECT_FALSE(form.isVisible());
            // What is remembered is the text as typed, not the argument made of it: "report" stays
            // "report" although the program gets "report.TXT".
            EXPECT_EQ(form.LastFileName, c.text.toStdString());
        }
        EXPECT_EQ(AwaitFile(out), c.args);
        EXPECT_TRUE(answers.messages.empty());
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("pwned")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("x")));
    // The cases share one section, so these two keys show the last case in the table. A case added
    // at the end changes what is expected here.
    EXPECT_EQ(Ini("writer", "LastFile"), "notes.md");
    EXPECT_EQ(Ini("writer", "History0"), "notes.md");
}

TEST_F(KestawelForm, EnterStartsAndTheHistoryIsTheProgramsOwn) {
    const std::string tool = Tool("Tool.v2");
    // The entry is stored before the form is built, under the name the section should have: the
    // program's file name without folder and extension, so "Tool.v2" gives "Tool".
    platform::ProfileFile(dir.File("kestawel.INI")).WriteString("Tool", "History0", "a.txt");
    TKestawelForm form(Settle({tool}));
    std::vector<std::vector<std::string>> started;
    // Replacing Start keeps a real process from being launched and shows the exact argument
    // vector, with the program at index 0.
    form.Start = [&](const std::vector<std::string>& argv) { started.push_back(argv); };
    form.show();
    EXPECT_EQ(form.TextEdit->IniSection, "Tool");
    EXPECT_EQ(form.TextEdit->History().value(0), "a.txt");
    form.TextEdit->setEditText("b.txt");
    // The key goes to the inner line edit, where a user's focus would be, so this also covers the
    // way from the field to what OK does.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(form.TextEdit->lineEdit(), &enter);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (std::vector<std::string>{tool, "b.txt"}));
    EXPECT_FALSE(form.isVisible());
}

TEST_F(KestawelForm, AProgramThatHasVanishedIsReportedAndNothingStarts) {
    const std::string tool = Tool("tool");
    platform::ProfileFile(dir.File("kestawel.INI")).WriteString("tool", "LastFile", "old.txt");
    TKestawelForm form(Settle({tool, "/LE"}));
    int started = 0;
    form.Start = [&](const std::vector<std::string>&) { ++started; };
    form.show();
    EXPECT_EQ(form.TextEdit->currentText(), "old.txt");
    // The tool must still exist while Settle runs, since Startup would otherwise end the launcher
    // before there is a form. Removing it now leaves the check made at OK to find it missing.
    std::filesystem::remove(tool);
    form.TextEdit->setEditText("new.txt");
    form.OKBtn->click();
    EXPECT_EQ(started, 0);
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_EQ(answers.messages[0].text, QString::fromStdString(tool) + " not found!");
    EXPECT_EQ(answers.messages[0].type, platform::MsgType::Error);
    EXPECT_FALSE(form.isVisible());
    // A start that failed does not change the last file, but the typed name still enters the
    // history, so the user can pick it again on the next call.
    EXPECT_EQ(Ini("tool", "LastFile"), "old.txt");
    EXPECT_EQ(form.TextEdit->History().value(0), "new.txt");
}

// A program that can no longer be run is said so with the reason, in the window's language,
// and the last file stays what it was.
TEST_F(KestawelForm, AProgramThatCannotStartIsReportedWithTheReason) {
    struct Case {
        const char* lang;
        bool remove;
        QString reason;
    };
    const Case cases[] = {
        {"/LD", false, " kann nicht gestartet werden: keine Berechtigung"},
        {"/LE", false, " cannot be started: permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        // The answerer lives as long as the test, so the first round's message would otherwise be
        // counted in the second, where exactly one is expected.
        answers.messages.clear();
        const std::string tool = Tool("tool");
        // The first round leaves its own entries in the section; writing "old.txt" again gives
        // both rounds the same starting value.
        platform::ProfileFile(dir.File("kestawel.INI")).WriteString("tool", "LastFile", "old.txt");
        {
            TKestawelForm form(Settle({tool, c.lang}));
            form.show();
            form.TextEdit->setEditText("new.txt");
            // The right is withdrawn after Settle, because Startup makes this check too and would
            // stop before the window. A file with no execute bit at all cannot be run even by
            // root, so the case holds whoever runs the tests. Read and write stay, which lets the
            // next round rewrite the file.
            std::filesystem::permissions(
                tool, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
            form.OKBtn->click();
            ASSERT_EQ(answers.messages.size(), 1u);
            EXPECT_EQ(answers.messages[0].text, QString::fromStdString(tool) + c.reason);
            EXPECT_EQ(answers.messages[0].type, platform::MsgType::Error);
            EXPECT_FALSE(form.isVisible());
        }
        // Both keys are read after the form is gone, so anything it writes while closing or being
        // destroyed is included.
        EXPECT_EQ(Ini("tool", "LastFile"), "old.txt");
        EXPECT_EQ(Ini("tool", "History0"), "new.txt");
    }
}

TEST_F(KestawelForm, CancelAfterBrowsingStartsNothing) {
    const std::string tool = Tool("tool");
    platform::ProfileFile(dir.File("kestawel.INI")).WriteString("tool", "LastFile", "old.txt");
    TKestawelForm form(Settle({tool, "/E"}));
    int started = 0;
    form.Start = [&](const std::vector<std::string>&) { ++started; };
    form.show();
    form.TextEdit->setEditText("/srv/texte/old.txt");
    // The answer is queued before the click, because the file dialog is asked for and answered
    // inside it.
    answers.openAnswers.push_back({"/srv/briefe/neu.txt"});
    form.BrowseBtn->click();
    ASSERT_EQ(answers.fileRequests.size(), 1u);
    const platform::FileRequest& request = answers.fileRequests[0];
    EXPECT_EQ(request.title, "Datei wählen");
    // The dialog opens in the folder of the text in the field: "/srv/texte/old.txt" gives
    // "/srv/texte/". The stored last file, which has no folder, plays no part.
    EXPECT_EQ(request.directory, "/srv/texte/");
    // The list is made of name and mask in turn, parted by "|". No extension was given, so the
    // default mask is "*." with nothing behind it.
    EXPECT_EQ(request.filter, "Vorgabe (*.)|*.|alle|*.*");
    EXPECT_EQ(form.TextEdit->currentText(), "/srv/briefe/neu.txt");
    form.CancelBtn->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(started, 0);
    // Cancel leaves the last file alone although another one was picked, but the filter list is
    // written in any case. Its four parts become two numbered entries of a name and a mask each,
    // with their number in FilterCount.
    EXPECT_EQ(Ini("tool", "LastFile"), "old.txt");
    EXPECT_EQ(Ini("tool", "Filter00"), "Vorgabe (*.)|*.");
    EXPECT_EQ(Ini("tool", "Filter01"), "alle|*.*");
    EXPECT_EQ(Ini("tool", "FilterCount"), "2");
}

// Answers the filter dialog with a script instead of showing it.
class ScriptedFilterDialog : public common::TFilterDialog {
public:
    // Runs in place of the modal loop and returns the dialog's result. It gets the dialog itself,
    // so it can fill fields and click buttons as a user would. Left empty, it counts as a
    // cancelled dialog.
    std::function<int(ScriptedFilterDialog&)> script;
    QString seenCaption;

protected:
    int ShowModal() override {
        // The caption is taken at the moment of showing, after the form has set it for its
        // language.
        seenCaption = windowTitle();
        return script ? script(*this) : QDialog::Rejected;
    }
};

TEST_F(KestawelForm, TheFilterButtonAsksForTheExtensionOrEditsTheFilters) {
    const std::string tool = Tool("tool");
    TKestawelForm form(Settle({tool, "/Etxt"}));
    ScriptedFilterDialog filterDialog;
    // The form uses this dialog by pointer, so the object has to live until the last click on the
    // filter button.
    form.SetFilterDialog(&filterDialog);
    form.show();

    // The typed extension is put in upper case and cut to three letters: "markdown" becomes "MAR".
    answers.inputs.push_back(QStringLiteral("markdown"));
    form.ErwBtn->click();
    ASSERT_EQ(answers.inputRequests.size(), 1u);
    EXPECT_EQ(answers.inputRequests[0].caption, "Standardeinstellung für Typ");
    EXPECT_EQ(answers.inputRequests[0].prompt, "Dateinamenerweiterung:");
    EXPECT_EQ(answers.inputRequests[0].value, "TXT");
    EXPECT_EQ(form.DefExt, "MAR");
    EXPECT_EQ(form.ErwBtn->text(), "Typ MAR");
    // An empty optional is a cancelled query and keeps the extension. An empty string, queued
    // further down, is an accepted answer and clears it.
    answers.inputs.push_back(std::nullopt);  // cancelled: nothing changes
    form.ErwBtn->click();
    EXPECT_EQ(form.DefExt, "MAR");
    // Upper-casing turns the second letter into two, so two letters typed give three: "ÄSS". That
    // is four bytes in UTF-8, so a limit of three counted in bytes would damage the result.
    answers.inputs.push_back(QStringLiteral("\u00e4\u00df"));
    form.ErwBtn->click();
    EXPECT_EQ(form.DefExt, "\xC3\x84SS");
    answers.inputs.push_back(QString());
    form.ErwBtn->click();
    EXPECT_EQ(form.DefExt, "");

    // Without an extension the button edits the file dialog's filters.
    filterDialog.script = [](ScriptedFilterDialog& d) {
        d.FilterNameEdit->setText("Texte");
        d.FilterEdit->setText("*.txt");
        d.InsertBtn->click();
        return QDialog::Accepted;
    };
    form.ErwBtn->click();
    // Still the four queries from before: this fifth click went to the filter dialog, because the
    // extension is now empty.
    EXPECT_EQ(answers.inputRequests.size(), 4u);
    EXPECT_EQ(filterDialog.seenCaption, "Datei-Filter");
    // The new entry goes in front, and names that lacked their mask get it added in brackets:
    // "Texte" with "*.txt" becomes "Texte (*.txt)". The default entry still says TXT, as clearing
    // the extension does not rebuild the list.
    EXPECT_EQ(form.OpenDialogFilter, "Texte (*.txt)|*.txt|Vorgabe (*.TXT)|*.TXT|alle (*.*)|*.*");
    filterDialog.script = [](ScriptedFilterDialog& d) {
        // The deletion happens inside the dialog and is then rejected, so the form must not take
        // over the edited list before it knows the dialog's result.
        d.DeleteBtn->click();
        return QDialog::Rejected;
    };
    form.ErwBtn->click();
    EXPECT_EQ(form.OpenDialogFilter, "Texte (*.txt)|*.txt|Vorgabe (*.TXT)|*.TXT|alle (*.*)|*.*");
    form.close();
    EXPECT_EQ(Ini("tool", "FilterCount"), "3");
    EXPECT_EQ(Ini("tool", "Filter00"), "Texte (*.txt)|*.txt");
    EXPECT_EQ(Ini("tool", "Filter02"), "alle (*.*)|*.*");
}

TEST_F(KestawelForm, InfoShowsTheUsageText) {
    const std::string tool = Tool("tool");
    TKestawelForm form(Settle({tool, "/LE"}));
    // The form has not been shown; the click works without it.
    form.InfoBtn->click();
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_EQ(answers.messages[0].type, platform::MsgType::Information);
    const QString text = answers.messages[0].text;
    // The box gets the text as HTML so that its columns keep their blanks. For that the table's
    // carriage returns become line feeds, and the angle brackets around "EXE-File" have to be
    // escaped or they would be read as a tag.
    EXPECT_TRUE(text.startsWith("<p style=\"white-space:pre\">Kestawel V. 2.31\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\nCalling: KESTAWEL &lt;EXE-File&gt; [/Lx]")) << text.toStdString();
    EXPECT_TRUE(text.contains("\n  /Lx  : Language (D,E)\n")) << text.toStdString();
    // Closing saves once, however the window is closed.
    form.reject();
    form.close();
    EXPECT_EQ(Ini("tool", "FilterCount"), "2");
}

// A settings file that is no file, or a link (to someone else's file, perhaps): read as empty,
// neither replaced nor written through, and closing says once that it could not be written.
TEST_F(KestawelForm, ASettingsFileThatIsNoFileOrALinkIsReadAsEmptyAndNotWritten) {
    const std::string tool = Tool("tool");
    const std::string ini = dir.File("kestawel.INI");
    const std::string elsewhere = dir.File("elsewhere.ini");
    // The link's target holds a section that fits the tool. If the link were followed,
    // "secret.txt" would turn up as last file and in the history.
    const std::string held = "[tool]\nLastFile=secret.txt\nHistory0=secret.txt\n";
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link" : "a folder");
        // The second round has to clear away the first round's folder. On a link this call would
        // remove the link itself and not its target.
        std::filesystem::remove_all(ini);
        answers.messages.clear();
        if (link) {
            dir.Write("elsewhere.ini", held);
            std::filesystem::create_symlink(elsewhere, ini);
        } else {
            std::filesystem::create_directory(ini);
        }
        {
            const Launcher l = Settle({tool});
            // In the link round this shows that the target was not read, as it does name a last
            // file.
            EXPECT_EQ(l.lastFileName, "");
            TKestawelForm form(l);
            EXPECT_EQ(form.OpenDialogFilter, "Vorgabe (*.)|*.|alle|*.*");
            EXPECT_EQ(form.TextEdit->count(), 0);
            form.Start = [](const std::vector<std::string>&) {};
            form.show();
            form.TextEdit->setEditText("a.txt");
            form.OKBtn->click();
            // One message for the whole closing, although last file, filters and history are all
            // waiting to be written. It has to name the settings file.
            ASSERT_EQ(answers.messages.size(), 1u);
            EXPECT_TRUE(answers.messages[0].text.contains("kestawel.INI"))
                << answers.messages[0].text.toStdString();
        }
        if (link) {
            // Two ways of writing are ruled out: replacing by rename would leave a plain file
            // where the link was, and writing through the link would change the target's text.
            EXPECT_TRUE(std::filesystem::is_symlink(ini));
            EXPECT_EQ(ScratchDir::Read(elsewhere), held);
        } else {
            EXPECT_TRUE(std::filesystem::is_directory(ini));
        }
    }
}

// Keys as the user presses them, sent to the widget that has the focus in `window`.
void Press(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           const QString& text = QString()) {
    // The focus widget is looked up for each key, so a key that moves the focus sends the next one
    // to the new widget. A window without one gets the key itself.
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

void Type(QWidget* window, const QString& text) {
    // Qt's key codes for ASCII letters, digits and signs equal the upper-case character, so "t" is
    // sent as 0x54, Key_T. Other characters have no such match and go with key 0; the text that
    // travels along is what the field inserts.
    for (const QChar c : text)
        Press(window, c.unicode() < 128 ? c.toUpper().unicode() : 0, Qt::NoModifier, QString(c));
}

// Hiding and showing again, or minimising and restoring, changes nothing the user typed.
TEST_F(KestawelForm, ShowingAgainKeepsWhatWasTyped) {
    const std::string out = dir.File("args.txt");
    const std::string writer = ArgumentWriter(dir, out);
    // A stored name that differs from the typed one: if showing the window loaded the last file
    // again, "stored.txt" would come back and the comparisons below would fail.
    platform::ProfileFile(dir.File("kestawel.INI")).WriteString("writer", "LastFile", "stored.txt");
    {
        TKestawelForm form(Settle({writer, "/E"}));
        form.show();
        EXPECT_EQ(form.TextEdit->currentText(), "stored.txt");
        const QSize size = form.size();
        // Ctrl+A selects the stored name, so the first typed character replaces it. Without it the
        // new text would be added to the old.
        Press(&form, Qt::Key_A, Qt::ControlModifier);
        Type(&form, "typed by user.txt");
        EXPECT_EQ(form.TextEdit->currentText(), "typed by user.txt");
        form.hide();
        form.show();
        EXPECT_EQ(form.TextEdit->currentText(), "typed by user.txt");
        form.showMinimized();
        form.showNormal();
        EXPECT_EQ(form.TextEdit->currentText(), "typed by user.txt");
        // The size is compared as well, since laying the window out again on each show could make
        // it grow or shrink.
        EXPECT_EQ(form.size(), size);
        Press(&form, Qt::Key_Return, Qt::NoModifier, "\r");
        EXPECT_FALSE(form.isVisible());
    }
    EXPECT_EQ(AwaitFile(out), "[typed by user.txt]\n");
    EXPECT_EQ(Ini("writer", "LastFile"), "typed by user.txt");
}

// Names that are no UTF-8 travel as their bytes: from the settings to the program's argument
// and back, never as U+FFFD.
TEST_F(KestawelForm, NamesKeepTheirBytes) {
    const std::string out = dir.File("args.txt");
    const std::string writer = ArgumentWriter(dir, out);
    // The byte 0xE9 is "é" in Windows-1252 but no valid UTF-8 in this place, so a plain conversion
    // to QString and back would lose it.
    const std::string latin = dir.Write("caf\xe9.txt", "x");
    const std::string older = dir.File("na\xefve.txt");
    // Only the last file: the history gets its bytes too.
    platform::ProfileFile(dir.File("kestawel.INI")).WriteString("writer", "LastFile", latin);
    {
        TKestawelForm form(Settle({writer}));
        form.show();
        // OK without any typing: the name goes straight from the settings to the argument, and
        // from there into the still empty history.
        form.OKBtn->click();
    }
    EXPECT_EQ(AwaitFile(out), "[" + latin + "]\n");
    EXPECT_EQ(Ini("writer", "History0"), latin);
    // With this the history holds two such names, `latin` at 0 and `older` at 1, which is the list
    // the two rounds below start from.
    platform::ProfileFile(dir.File("kestawel.INI")).WriteString("writer", "History1", older);
    // -1 leaves the last file in the field, 1 picks the second history entry. The order matters:
    // the first round keeps `latin` as last file, so the second still opens with it, and picking
    // `older` then moves `latin` down to History1, as checked after the loop.
    for (const int pick : {-1, 1}) {
        SCOPED_TRACE(pick);
        std::filesystem::remove(out);
        const std::string expected = pick < 0 ? latin : older;
        {
            TKestawelForm form(Settle({writer}));
            form.show();
            // Shown in Windows-1252, as an older program wrote it.
            EXPECT_EQ(form.TextEdit->currentText(), QString::fromStdString(dir.path().string()) +
                                                        QString::fromUtf16(u"/caf\u00e9.txt"));
            if (pick >= 0) form.TextEdit->setCurrentIndex(pick);
            EXPECT_TRUE(form.CommandLabel->toolTip().endsWith(
                QString::fromUtf16(pick < 0 ? u"caf\u00e9.txt" : u"na\u00efve.txt")));
            form.OKBtn->click();
        }
        EXPECT_EQ(AwaitFile(out), "[" + expected + "]\n");
        const std::string ini = ScratchDir::Read(dir.File("kestawel.INI"));
        EXPECT_NE(ini.find("LastFile=" + expected + "\n"), std::string::npos) << ini;
        EXPECT_NE(ini.find("History0=" + expected + "\n"), std::string::npos) << ini;
        // These three bytes are U+FFFD in UTF-8, the mark a lossy conversion would have left in
        // the file.
        EXPECT_EQ(ini.find("\xef\xbf\xbd"), std::string::npos) << ini;
    }
    EXPECT_NE(ScratchDir::Read(dir.File("kestawel.INI")).find("History1=" + latin + "\n"),
              std::string::npos);

    // Picked in the file dialog, which reads the name with U+FFFD: the file's own bytes.
    std::filesystem::create_directory(dir.File("sub dir"));
    const std::string picked = dir.Write("sub dir/r\xe9sum\xe9 1.txt", "x");
    std::filesystem::remove(out);
    {
        TKestawelForm form(Settle({writer, "/E"}));
        form.show();
        // Decoding the name here puts it into the form in which the file dialog would hand it
        // over, so the original bytes are no longer in the answer and the form has to recover
        // them.
        answers.openAnswers.push_back({QFile::decodeName(QByteArray::fromStdString(picked))});
        form.BrowseBtn->click();
        EXPECT_TRUE(
            form.TextEdit->currentText().endsWith(QString::fromUtf16(u"/r\u00e9sum\u00e9 1.txt")));
        form.OKBtn->click();
    }
    EXPECT_EQ(AwaitFile(out), "[" + picked + "]\n");
    EXPECT_EQ(Ini("writer", "LastFile"), picked);
    EXPECT_EQ(Ini("writer", "History0"), picked);
}

// Of a pasted text only the first line is taken, so what starts is what is saved.
TEST_F(KestawelForm, APastedTextIsCutAtItsFirstLineEnd) {
    const std::string out = dir.File("args.txt");
    const std::string writer = ArgumentWriter(dir, out);
    {
        TKestawelForm form(Settle({writer}));
        form.show();
        Type(&form, "pre-.txt");
        // Four steps to the left take the cursor from the end of "pre-.txt" to just before ".txt",
        // so the paste lands in the middle and the text behind it has to survive.
        Press(&form, Qt::Key_Left);
        Press(&form, Qt::Key_Left);
        Press(&form, Qt::Key_Left);
        Press(&form, Qt::Key_Left);
        // The line end is a CR LF pair: the cut has to fall before the CR, or it would stay in the
        // file name. The second line begins with "-" and would be an option if it reached the
        // program.
        QGuiApplication::clipboard()->setText("pasted\r\n--print x\nmore");
        Press(&form, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(form.TextEdit->currentText(), "pre-pasted.txt");
        form.OKBtn->click();
    }
    EXPECT_EQ(AwaitFile(out), "[pre-pasted.txt]\n");
    EXPECT_EQ(Ini("writer", "LastFile"), "pre-pasted.txt");
    EXPECT_EQ(Ini("writer", "History0"), "pre-pasted.txt");
}

// A folder's settings file names program and options: the window shows them as they will be
// passed, and the file as it is typed, before anything runs.
TEST_F(KestawelForm, TheWindowShowsTheWholeCommand) {
    // Started without arguments, the launcher takes program and options from the section Config.
    // The name "sh" has no folder, and the window shows it as it is written there.
    dir.Write("kestawel.INI", "[Config]\nProgram=sh\nOptions=-c \"touch pwned; echo $0\" -\n");
    const Launcher l = Settle({});
    for (const int lang : {kGerman, kEnglish}) {
        // Only the language differs between the rounds, so the settled launcher is copied and
        // changed instead of settling it again.
        Launcher call = l;
        call.options.langIndex = lang;
        TKestawelForm form(call);
        int started = 0;
        form.Start = [&](const std::vector<std::string>&) { ++started; };
        form.show();
        const QString caption = lang == kGerman ? "Befehl: " : "Command: ";
        EXPECT_EQ(form.CommandLabel->toolTip(), caption + "sh -c \"touch pwned; echo $0\" -");
        // The command is short enough for the label, so text and tooltip agree. They part once it
        // has to be shortened, as further down.
        EXPECT_EQ(form.CommandLabel->text(), form.CommandLabel->toolTip());
        Type(&form, "my file.txt");
        // The typed name holds a blank, so it is shown in quotes: that tells one argument from
        // two.
        EXPECT_EQ(form.CommandLabel->toolTip(),
                  caption + "sh -c \"touch pwned; echo $0\" - \"my file.txt\"");
        for (const std::string& problem : testing_support::LayoutProblems(&form))
            ADD_FAILURE() << problem;
        form.reject();
        EXPECT_EQ(started, 0);
    }
    // Long options are cut in the middle, the whole command in the tooltip.
    Launcher call = l;
    // 300 letters are far too wide for the label. Quotes and a last word follow them, so the end
    // that must stay visible can be recognised.
    call.options.progOptions = "-c \"" + std::string(300, 'x') + " y\" tail";
    TKestawelForm form(call);
    form.show();
    const QString shown = form.CommandLabel->text();
    EXPECT_TRUE(shown.startsWith("Befehl: sh -c \"xxx")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("x y\" tail")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(u'\u2026'));
    EXPECT_TRUE(form.CommandLabel->toolTip().contains(QString(300, 'x')));
    // Measured with the label's own font, so that the shortened text really fits and is not
    // clipped at the edge.
    EXPECT_LE(form.CommandLabel->fontMetrics().horizontalAdvance(shown),
              form.CommandLabel->width());
    EXPECT_LE(form.CommandLabel->geometry().right(), form.TextBevel->geometry().right());
    testing_support::SaveGrab(&form, "kestawel_command_de");
    form.reject();
}

// Counts the replaces of files in a folder (each is a rename of a hidden temporary file).
class ReplaceCounter {
public:
    // Non-blocking, because Count reads until nothing is left; a blocking descriptor would hang at
    // that point.
    explicit ReplaceCounter(const std::filesystem::path& folder)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        // A rename within the folder reports the old name with IN_MOVED_FROM, so each replace
        // counts once, and writes to the temporary file do not count. Events before this call are
        // not seen.
        inotify_add_watch(fd_, folder.c_str(), IN_MOVED_FROM);
    }
    ~ReplaceCounter() { ::close(fd_); }
    // Reading takes the events out of the queue, so the sum is kept in the object and a second
    // call adds only what came since.
    int Count() {
        alignas(inotify_event) char buf[4096];
        ssize_t n;
        while ((n = ::read(fd_, buf, sizeof buf)) > 0)
            for (char* p = buf; p < buf + n;) {
                ++count_;
                // Events vary in length: the fixed header is followed by `len` bytes of name,
                // padding included. Stepping by the header size alone would land inside the name.
                p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len;
            }
        return count_;
    }

private:
    int fd_;
    int count_ = 0;
};

// What the window writes at closing (last file, filters, history) is one replace of the file.
TEST_F(KestawelForm, ClosingWritesEverythingInOneReplace) {
    const std::string tool = Tool("tool");
    platform::ProfileFile(dir.File("kestawel.INI")).WriteString("tool", "History0", "a.txt");
    // Created after the setup's own write, which would otherwise be counted too.
    ReplaceCounter replaces(dir.path());
    {
        TKestawelForm form(Settle({tool, "/E"}));
        form.Start = [](const std::vector<std::string>&) {};
        form.show();
        form.TextEdit->setEditText("b.txt");
        form.OKBtn->click();
    }
    // Last file, filters and history collected into one write: a save for each of them would give
    // 3 here. It also means that no half-updated settings file is left if the closing is
    // interrupted between them.
    EXPECT_EQ(replaces.Count(), 1);
    EXPECT_EQ(Ini("tool", "LastFile"), "b.txt");
    EXPECT_EQ(Ini("tool", "History0"), "b.txt");
    EXPECT_EQ(Ini("tool", "History1"), "a.txt");
    EXPECT_EQ(Ini("tool", "FilterCount"), "2");
}

// A prompt too long for the screen wraps: the window stays on the screen, nothing is cut.
TEST_F(KestawelForm, ALongPromptWraps) {
    const std::string tool = Tool("tool");
    std::string prompt;
    while (prompt.size() < 218) prompt += "Bitte den Namen der Datei angeben, ";
    // The sentence has 35 characters, so the loop stops after seven rounds at 245 and the cut
    // brings the prompt to exactly 218, in the middle of a sentence.
    prompt.resize(218);
    TKestawelForm form(Settle({tool, "/E", "/P" + prompt}));
    form.show();
    const QRect screen = form.screen()->availableGeometry();
    EXPECT_LE(form.width(), screen.width());
    // Higher than two lines of its font, so the label has really wrapped and was not merely cut
    // off to fit the screen.
    EXPECT_GT(form.TextLabel->height(), 2 * form.TextLabel->fontMetrics().height());
    EXPECT_LE(form.CancelBtn->geometry().right(), form.width());
    // The buttons have to move down with the growing label instead of staying where a one-line
    // prompt leaves them.
    EXPECT_GT(form.OKBtn->y(), form.TextLabel->geometry().bottom());
    const QString png = testing_support::SaveGrab(&form, "kestawel_long_prompt_de");
    for (const std::string& problem : testing_support::LayoutProblems(&form))
        ADD_FAILURE() << problem << " (see " << png.toStdString() << ")";
}

// In English the filter dialog speaks English too.
TEST_F(KestawelForm, TheFilterDialogFollowsTheLanguage) {
    const std::string tool = Tool("tool");
    for (const char* lang : {"/LE", "/LD"}) {
        TKestawelForm form(Settle({tool, "/E", lang}));
        ScriptedFilterDialog filterDialog;
        form.SetFilterDialog(&filterDialog);
        QString cancel, label, hint, header;
        // The texts are copied out while the script runs, the moment at which a user would see the
        // dialog, and compared after the click has returned.
        filterDialog.script = [&](ScriptedFilterDialog& d) {
            cancel = d.CancelBtn->text();
            label = d.Label2->text();
            hint = d.InsertBtn->toolTip();
            // Row 0 holds the column headings, not the first filter.
            header = d.Cell(0, 0);
            return QDialog::Rejected;
        };
        form.show();
        // "/E" without an extension makes this button open the filter dialog and not the extension
        // query.
        form.ErwBtn->click();
        const bool english = lang == std::string("/LE");
        EXPECT_EQ(filterDialog.seenCaption, english ? "File-Filter" : "Datei-Filter");
        EXPECT_EQ(cancel, english ? "Cancel" : "Abbrechen");
        EXPECT_EQ(label, english ? "New filter name:" : "Neuer Filtername:");
        EXPECT_EQ(hint, english ? "Insert" : "Einfügen");
        EXPECT_EQ(header, english ? "Filter name" : "Filtername");
        EXPECT_EQ(form.BrowseBtn->toolTip(), english ? "Select file" : "Datei wählen");
        form.reject();
    }
}

// The program itself: the checks that end it show their box and end with 0, writing nothing.
TEST(KestawelProgram, EndsWithABoxBeforeItsWindow) {
    ScratchDir dir;
    // In turn: no program named, the same in English, a program that is not to be found, and a
    // response file that is missing.
    const QStringList calls[] = {{}, {"/LE"}, {"nothing-here-by-this-name"}, {"@missing.rsp"}};
    for (const QStringList& args : calls) {
        QProcess run;
        run.setWorkingDirectory(QString::fromStdString(dir.path().string()));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("SUITE_START_CHECK", "1");  // ends the program once a window is shown
        env.insert("QT_QPA_PLATFORM", "offscreen");
        run.setProcessEnvironment(env);
        run.start(QStringLiteral(KESTAWEL_PROGRAM), args);
        ASSERT_TRUE(run.waitForFinished(60000));
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), 0) << args.join(' ').toStdString();
        // The exit code is 0 either way, so this output is what shows that a box really came up
        // and the program did not just end silently.
        EXPECT_TRUE(run.readAllStandardOutput().contains("shown: "))
            << args.join(' ').toStdString();
    }
    // The folder was the program's current directory, so a settings file it had created would lie
    // here.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace kestawel

namespace kestawel {
namespace {

// The program under a real X server with a window manager, typed into with real key events:
// minimising and restoring keeps the typed name, and that name, blanks and all, is the one
// argument the program gets.
TEST(KestawelProgramOnX, MinimisingAndRestoringKeepsTheTypedName) {
    platform::testing::XServer x;
    // A machine without the X server or its tools skips the test, but a server that is installed
    // and does not come up is a failure, caught by the ASSERT below.
    if (x.Missing()) GTEST_SKIP() << x.Why().toStdString();
    const QString tools = platform::testing::XServer::MissingTools({"xdotool"});
    if (!tools.isEmpty()) GTEST_SKIP() << "not installed: " << tools.toStdString();
    ASSERT_TRUE(x.Running()) << x.Why().toStdString();

    ScratchDir dir;
    const std::string out = dir.File("args.txt");
    const std::string writer = ArgumentWriter(dir, out);
    dir.Write("kestawel.INI", "[writer]\nLastFile=stored-last.txt\n");
    QProcess program;
    program.setWorkingDirectory(QString::fromStdString(dir.path().string()));
    QProcessEnvironment env = x.Environment();
    env.insert("LC_ALL", "C.UTF-8");
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KESTAWEL_PROGRAM), {QString::fromStdString(writer), "/E"});
    ASSERT_TRUE(program.waitForStarted());

    // The search waits until a visible window with this caption exists. It may print several ids,
    // one to a line, and the first is taken. The caption is German because the call names no
    // language.
    const QString window =
        x.Run("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^Aufruf: "}, 60000)
            .section('\n', 0, 0)
            .trimmed();
    ASSERT_FALSE(window.isEmpty());
    // A function and not a value: the state is asked for anew each time, since it changes between
    // the two checks.
    auto state = [&] { return x.Run("xprop", {"-id", window, "WM_STATE"}); };
    // The keys that follow name no window and go to whichever has the focus, so the window must be
    // active before typing and again after it is restored.
    x.Run("xdotool", {"windowactivate", "--sync", window});
    x.Run("xdotool", {"key", "--clearmodifiers", "ctrl+a"});
    x.Run("xdotool", {"type", "--delay", "30", "typed by user.txt"});
    x.Run("xdotool", {"windowminimize", "--sync", window});
    EXPECT_TRUE(state().contains("Iconic")) << state().toStdString();
    x.Run("xdotool", {"windowactivate", "--sync", window});
    EXPECT_TRUE(state().contains("Normal")) << state().toStdString();
    const QString pngs = qEnvironmentVariable("SUITE_PNG_DIR");
    if (!pngs.isEmpty()) x.Run("import", {"-window", "root", pngs + "/kestawel_x_restored.png"});
    x.Run("xdotool", {"key", "Return"});

    EXPECT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(AwaitFile(out), "[typed by user.txt]\n");
    EXPECT_EQ(platform::ProfileFile(dir.File("kestawel.INI")).ReadString("writer", "LastFile", ""),
              "typed by user.txt");
    // The EXPECT above does not leave the test, so a program that hangs is ended here, before its
    // folder is removed.
    if (program.state() != QProcess::NotRunning) {
        program.kill();
        program.waitForFinished();
    }
}

// The default-extension query under a window manager: its caption has room in the title bar
// beside the frame's buttons.
TEST(KestawelProgramOnX, TheExtensionQueryShowsItsWholeCaption) {
    platform::testing::XServer x;
    if (x.Missing()) GTEST_SKIP() << x.Why().toStdString();
    const QString tools = platform::testing::XServer::MissingTools({"xdotool"});
    if (!tools.isEmpty()) GTEST_SKIP() << "not installed: " << tools.toStdString();
    ASSERT_TRUE(x.Running()) << x.Why().toStdString();

    ScratchDir dir;
    const std::string writer = ArgumentWriter(dir, dir.File("args.txt"));
    QProcess program;
    program.setWorkingDirectory(QString::fromStdString(dir.path().string()));
    program.setProcessEnvironment(x.Environment());
    // With an extension given, the filter button opens the query whose caption is to be measured.
    program.start(QStringLiteral(KESTAWEL_PROGRAM), {QString::fromStdString(writer), "/Etxt"});
    ASSERT_TRUE(program.waitForStarted());
    const QString window =
        x.Run("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^Aufruf: "}, 60000)
            .section('\n', 0, 0)
            .trimmed();
    ASSERT_FALSE(window.isEmpty());
    x.Run("xdotool", {"windowactivate", "--sync", window});
    // Field, OK, Abbruch, then the filter button.
    x.Run("xdotool", {"key", "Tab", "Tab", "Tab", "space"});
    const QString caption = QString::fromUtf8("Standardeinstellung für Typ");
    const QString query =
        x.Run("xdotool", {"search", "--sync", "--onlyvisible", "--name", caption}, 60000)
            .section('\n', 0, 0)
            .trimmed();
    ASSERT_FALSE(query.isEmpty());
    const QString geometry = x.Run("xdotool", {"getwindowgeometry", "--shell", query});
    // The tool prints one NAME=value pair to a line: what follows "WIDTH=" is taken up to the line
    // end, so "WIDTH=320" gives 320.
    const int width = geometry.section("WIDTH=", 1).section('\n', 0, 0).toInt();
    // _NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom: the title bar's height.
    const QString extents = x.Run("xprop", {"-id", query, "_NET_FRAME_EXTENTS"});
    // The third value, index 2, is the top edge. If the window manager does not set the property
    // the conversion gives 0, and the minimum of 16 below takes over.
    const int titleBar = extents.section(',', 2, 2).trimmed().toInt();
    // The title bar's font is not known here, so the bold application font serves as an estimate.
    QFont bold = QApplication::font();
    bold.setBold(true);
    const int text = QFontMetrics(bold).horizontalAdvance(caption);
    // Room for the caption and four squares of the title bar's height, for the buttons and the
    // gaps: with a bar of 24 pixels that is 96 beside the text.
    EXPECT_GT(width, text + 4 * std::max(titleBar, 16))
        << geometry.toStdString() << extents.toStdString();
    const QString pngs = qEnvironmentVariable("SUITE_PNG_DIR");
    if (!pngs.isEmpty()) x.Run("import", {"-window", "root", pngs + "/kestawel_x_query.png"});
    // The first Escape closes the query. The main window must then be made active again before the
    // second can close it and end the program.
    x.Run("xdotool", {"key", "Escape"});
    x.Run("xdotool", {"windowactivate", "--sync", window});
    x.Run("xdotool", {"key", "Escape"});
    if (!program.waitForFinished(30000)) {
        program.kill();
        program.waitForFinished();
    }
}

}  // namespace
}  // namespace kestawel
