// The launcher's window driven offscreen: its layout in both languages, OK starting a real
// program, Cancel, the file dialog, the default-extension query, the filter dialog and what
// closing writes.
#include "kestawel/kestawel_form.h"

#include "common/widgets/filter_dialog.h"
#include "common/widgets/history_list.h"
#include "kestawel/startup.h"
#include "platform/profile_file.h"
#include "platform/testing/layout_check.h"
#include "platform/testing/recording_answerer.h"
#include "platform/testing/scratch_dir.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace kestawel {
namespace {

using platform::testing::ScratchDir;

// A target program that writes each argument it gets on a line of its own into `out`.
std::string ArgumentWriter(const ScratchDir& dir, const std::string& out) {
    const std::string script =
        dir.Write("writer.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" +
                                   out + ".part'\nmv '" + out + ".part' '" + out + "'\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script;
}

// What the detached program wrote, once it has written it.
std::string AwaitFile(const std::string& file) {
    for (int i = 0; i < 3000 && !std::filesystem::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return ScratchDir::Read(file);
}

class KestawelForm : public ::testing::Test {
protected:
    Launcher Settle(const std::vector<std::string>& args) {
        Launcher l = Startup(args, dir.path().string(), "kestawel");
        EXPECT_EQ(l.stop, Launcher::Stop::None) << l.message;
        return l;
    }
    std::string Ini(const std::string& section, const std::string& key) {
        return platform::ProfileFile(dir.File("kestawel.INI")).ReadString(section, key, "<none>");
    }

    ScratchDir dir;
    platform::testing::ScopedRecordingAnswerer answers;
};

TEST_F(KestawelForm, LayoutInBothLanguagesAndModes) {
    const std::string tool = dir.Write("lettrun", "");
    struct Case {
        std::vector<std::string> args;
        const char* png;
        QString erw, cancel, caption;
    };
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
        EXPECT_EQ(form.ErwBtn->isVisible(), form.FilterMode);
        EXPECT_EQ(form.BrowseBtn->isVisible(), form.FilterMode);
        // The buttons end flush with the frame, and the frame with the window.
        EXPECT_EQ(form.CancelBtn->geometry().right(), form.TextBevel->geometry().right());
        EXPECT_GT(form.width(), form.TextBevel->geometry().right());
        EXPECT_LT(form.TextLabel->geometry().right(), form.TextEdit->x());
        if (c.png == std::string("kestawel_plain_de")) plainWidth = form.width();
        if (c.png == std::string("kestawel_filter_de")) {
            filterWidth = form.width();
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
    const Case cases[] = {
        // Blanks separate arguments; shell characters are plain text, nothing runs.
        {{writer},
         "my report; $(touch pwned) `touch pwned` > x",
         "[my]\n[report;]\n[$(touch]\n[pwned)]\n[`touch]\n[pwned`]\n[>]\n[x]\n"},
        {{writer, "/O-p_%q", "/Etxt"}, "report", "[-p]\n[/q]\n[report.TXT]\n"},
        {{writer, "/Etxt"}, "", "[.TXT]\n"},
        {{writer}, "", ""},
        {{writer}, "notes.md", "[notes.md]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        std::filesystem::remove(out);
        {
            TKestawelForm form(Settle(c.call));
            form.show();
            form.TextEdit->setEditText(c.text);
            form.OKBtn->click();
            EXPECT_FALSE(form.isVisible());
            EXPECT_EQ(form.LastFileName, c.text.toStdString());
        }
        EXPECT_EQ(AwaitFile(out), c.args);
        EXPECT_TRUE(answers.messages.empty());
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("pwned")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("x")));
    EXPECT_EQ(Ini("writer", "LastFile"), "notes.md");
    EXPECT_EQ(Ini("writer", "History0"), "notes.md");
}

TEST_F(KestawelForm, EnterStartsAndTheHistoryIsTheProgramsOwn) {
    const std::string tool = dir.Write("Tool.v2", "");
    platform::ProfileFile(dir.File("kestawel.INI")).WriteString("Tool", "History0", "a.txt");
    TKestawelForm form(Settle({tool}));
    std::vector<std::vector<std::string>> started;
    form.Start = [&](const std::vector<std::string>& argv) { started.push_back(argv); };
    form.show();
    EXPECT_EQ(form.TextEdit->IniSection, "Tool");
    EXPECT_EQ(form.TextEdit->History().value(0), "a.txt");
    form.TextEdit->setEditText("b.txt");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(form.TextEdit->lineEdit(), &enter);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (std::vector<std::string>{tool, "b.txt"}));
    EXPECT_FALSE(form.isVisible());
}

TEST_F(KestawelForm, AProgramThatHasVanishedIsReportedAndNothingStarts) {
    const std::string tool = dir.Write("tool", "");
    platform::ProfileFile(dir.File("kestawel.INI")).WriteString("tool", "LastFile", "old.txt");
    TKestawelForm form(Settle({tool, "/LE"}));
    int started = 0;
    form.Start = [&](const std::vector<std::string>&) { ++started; };
    form.show();
    EXPECT_EQ(form.TextEdit->currentText(), "old.txt");
    std::filesystem::remove(tool);
    form.TextEdit->setEditText("new.txt");
    form.OKBtn->click();
    EXPECT_EQ(started, 0);
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_EQ(answers.messages[0].text, QString::fromStdString(tool) + " not found!");
    EXPECT_EQ(answers.messages[0].type, platform::MsgType::Error);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(Ini("tool", "LastFile"), "old.txt");
    EXPECT_EQ(form.TextEdit->History().value(0), "new.txt");
}

TEST_F(KestawelForm, AProgramThatCannotStartIsReported) {
    const std::string tool = dir.Write("tool", "not a program");  // not executable
    TKestawelForm form(Settle({tool}));
    form.show();
    form.TextEdit->setEditText("a.txt");
    form.OKBtn->click();
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_TRUE(answers.messages[0].text.contains(QString::fromStdString(tool)))
        << answers.messages[0].text.toStdString();
}

TEST_F(KestawelForm, CancelAfterBrowsingStartsNothing) {
    const std::string tool = dir.Write("tool", "");
    platform::ProfileFile(dir.File("kestawel.INI")).WriteString("tool", "LastFile", "old.txt");
    TKestawelForm form(Settle({tool, "/E"}));
    int started = 0;
    form.Start = [&](const std::vector<std::string>&) { ++started; };
    form.show();
    form.TextEdit->setEditText("/srv/texte/old.txt");
    answers.openAnswers.push_back({"/srv/briefe/neu.txt"});
    form.BrowseBtn->click();
    ASSERT_EQ(answers.fileRequests.size(), 1u);
    const platform::FileRequest& request = answers.fileRequests[0];
    EXPECT_EQ(request.title, "Datei wählen");
    EXPECT_EQ(request.directory, "/srv/texte/");
    EXPECT_EQ(request.filter, "Vorgabe (*.)|*.|alle|*.*");
    EXPECT_EQ(form.TextEdit->currentText(), "/srv/briefe/neu.txt");
    form.CancelBtn->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(started, 0);
    EXPECT_EQ(Ini("tool", "LastFile"), "old.txt");
    EXPECT_EQ(Ini("tool", "Filter00"), "Vorgabe (*.)|*.");
    EXPECT_EQ(Ini("tool", "Filter01"), "alle|*.*");
    EXPECT_EQ(Ini("tool", "FilterCount"), "2");
}

// Answers the filter dialog with a script instead of showing it.
class ScriptedFilterDialog : public common::TFilterDialog {
public:
    std::function<int(ScriptedFilterDialog&)> script;
    QString seenCaption;

protected:
    int ShowModal() override {
        seenCaption = windowTitle();
        return script ? script(*this) : QDialog::Rejected;
    }
};

TEST_F(KestawelForm, TheFilterButtonAsksForTheExtensionOrEditsTheFilters) {
    const std::string tool = dir.Write("tool", "");
    TKestawelForm form(Settle({tool, "/Etxt"}));
    ScriptedFilterDialog filterDialog;
    form.SetFilterDialog(&filterDialog);
    form.show();

    answers.inputs.push_back(QStringLiteral("markdown"));
    form.ErwBtn->click();
    ASSERT_EQ(answers.inputRequests.size(), 1u);
    EXPECT_EQ(answers.inputRequests[0].caption, "Standardeinstellung für Typ");
    EXPECT_EQ(answers.inputRequests[0].prompt, "Dateinamenerweiterung:");
    EXPECT_EQ(answers.inputRequests[0].value, "TXT");
    EXPECT_EQ(form.DefExt, "MAR");
    EXPECT_EQ(form.ErwBtn->text(), "Typ MAR");
    answers.inputs.push_back(std::nullopt);  // cancelled: nothing changes
    form.ErwBtn->click();
    EXPECT_EQ(form.DefExt, "MAR");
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
    EXPECT_EQ(answers.inputRequests.size(), 4u);
    EXPECT_EQ(filterDialog.seenCaption, "Datei-Filter");
    EXPECT_EQ(form.OpenDialogFilter, "Texte (*.txt)|*.txt|Vorgabe (*.TXT)|*.TXT|alle (*.*)|*.*");
    filterDialog.script = [](ScriptedFilterDialog& d) {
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
    const std::string tool = dir.Write("tool", "");
    TKestawelForm form(Settle({tool, "/LE"}));
    form.InfoBtn->click();
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_EQ(answers.messages[0].type, platform::MsgType::Information);
    const QString text = answers.messages[0].text;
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
    const std::string tool = dir.Write("tool", "");
    const std::string ini = dir.File("kestawel.INI");
    const std::string elsewhere = dir.File("elsewhere.ini");
    const std::string held = "[tool]\nLastFile=secret.txt\nHistory0=secret.txt\n";
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link" : "a folder");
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
            EXPECT_EQ(l.lastFileName, "");
            TKestawelForm form(l);
            EXPECT_EQ(form.OpenDialogFilter, "Vorgabe (*.)|*.|alle|*.*");
            EXPECT_EQ(form.TextEdit->count(), 0);
            form.Start = [](const std::vector<std::string>&) {};
            form.show();
            form.TextEdit->setEditText("a.txt");
            form.OKBtn->click();
            ASSERT_EQ(answers.messages.size(), 1u);
            EXPECT_TRUE(answers.messages[0].text.contains("kestawel.INI"))
                << answers.messages[0].text.toStdString();
        }
        if (link) {
            EXPECT_TRUE(std::filesystem::is_symlink(ini));
            EXPECT_EQ(ScratchDir::Read(elsewhere), held);
        } else {
            EXPECT_TRUE(std::filesystem::is_directory(ini));
        }
    }
}

// The program itself: the checks that end it show their box and end with 0, writing nothing.
TEST(KestawelProgram, EndsWithABoxBeforeItsWindow) {
    ScratchDir dir;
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
        EXPECT_TRUE(run.readAllStandardOutput().contains("shown: "))
            << args.join(' ').toStdString();
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace kestawel
