/*
 * Tests a most-recent-first list of texts, its storage in an INI file, and the menu and editable
 * combo box that show it. A table runs single actions on a list and compares the order afterwards;
 * another test kills a helper process during a save and reads what is left. The menu tests follow
 * a click from the item's caption back to the entry, and through the owner's handler to a rebuilt
 * menu. The combo box tests cover loading, saving on destruction, and which input counts as
 * leaving or changing the field.
 */
#include "common/widgets/history_list.h"

#include "platform/testing/user_input.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <stdexcept>

namespace common {
namespace {

QStringList Numbered(const QString& stem, int count) {
    QStringList result;
    for (int i = 0; i < count; ++i) result << stem + QString::number(i);
    return result;
}

// Binary mode hands the bytes over untouched, which the byte comparisons need. A file that can't
// be opened reads as an empty text, so its absence shows up in the caller's check.
std::string ReadFile(const QString& path) {
    std::ifstream in(QFile::encodeName(path).toStdString(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const QString& path, const std::string& text) {
    std::ofstream(QFile::encodeName(path).toStdString(), std::ios::binary) << text;
}

// One case: a list that starts with `start` (and a settings file holding `ini`), one action,
// and the entries expected afterwards; `iniHas` must then be part of the settings file.
struct HistoryCase {
    const char* name;
    THistoryVariant variant;
    QStringList start;
    std::string ini;
    std::function<void(THistoryList&, const QString& iniFile)> act;
    QStringList expected;
    std::string iniHas;
};

class HistoryListCases : public testing::TestWithParam<HistoryCase> {};

TEST_P(HistoryListCases, KeepsItsOrderAndStore) {
    const HistoryCase& c = GetParam();
    QTemporaryDir dir;
    const QString iniFile = dir.filePath("h.INI");
    if (!c.ini.empty()) WriteFile(iniFile, c.ini);
    THistoryList list(c.variant);
    list.append(c.start);
    c.act(list, iniFile);
    EXPECT_EQ(list, c.expected);
    if (!c.iniHas.empty()) {
        EXPECT_NE(ReadFile(iniFile).find(c.iniHas), std::string::npos);
    }
}

// The tests below show two differences: kFull stores a single blank as a question mark and can
// check the chosen menu item, kPlain does neither.
const THistoryVariant kFull = THistoryVariant::Lettrun();
const THistoryVariant kPlain = THistoryVariant::Dorrith();

// The text is captured by copy, since the action runs after the argument is gone.
auto Add(const QString& text) {
    return [text](THistoryList& l, const QString&) { l.AddEntry(text); };
}
auto Load() {
    return [](THistoryList& l, const QString& ini) { l.LoadFromIni(ini, "Directories"); };
}
// Loading replaces the list's content, so the expected entries show what the file holds after the
// save, not what was in memory.
auto SaveAndLoad(bool erase) {
    return [erase](THistoryList& l, const QString& ini) {
        l.SaveToIni(ini, "Directories", erase);
        l.LoadFromIni(ini, "Directories");
    };
}

// Five entries are more than the three saved over them, which leaves History3 and History4 to tell
// whether old keys are erased.
const std::string kFiveOld =
    "[Directories]\nHistory0=o0\nHistory1=o1\nHistory2=o2\nHistory3=o3\nHistory4=o4\n";

// Entries are equal without regard to case, and the new spelling wins: adding E7 to fifteen
// entries takes e7 out and puts E7 first, so the count stays at 15 and e14 is kept. With a limit
// of 15, loading stops at History14; a missing History1 is skipped and History2 moves up. For one
// blank, kFull writes ? and gets the blank back; kPlain writes the blank itself, which reads as no
// entry, so x moves up to first place.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, HistoryListCases,
    testing::Values(HistoryCase{"EqualTextInOtherCaseMovesToTheTop",
                                kFull,
                                {"a", "b", "c", "c:/temp", "d", "e"},
                                "",
                                Add("C:/TEMP"),
                                {"C:/TEMP", "a", "b", "c", "d", "e"},
                                ""},
                    HistoryCase{"SixteenthEntryDropsTheOldest", kFull, Numbered("e", 15), "",
                                Add("new"), QStringList{"new"} + Numbered("e", 14), ""},
                    HistoryCase{"ExistingEntryDropsNothing", kFull, Numbered("e", 15), "",
                                Add("E7"),
                                QStringList{"E7"} + Numbered("e", 7) +
                                    QStringList{"e8", "e9", "e10", "e11", "e12", "e13", "e14"},
                                ""},
                    HistoryCase{"EmptyTextIsNeverAdded", kFull, {"a"}, "", Add(""), {"a"}, ""},
                    HistoryCase{"MaxItemsOutOfRangeChangesNothing", kFull, Numbered("e", 12), "",
                                [](THistoryList& l, const QString&) {
                                    l.SetMaxItems(0);
                                    l.SetMaxItems(101);
                                    EXPECT_EQ(l.MaxItems(), 15);
                                },
                                Numbered("e", 12), ""},
                    HistoryCase{"MaxItemsFiveKeepsTheFiveMostRecent", kFull, Numbered("e", 12), "",
                                [](THistoryList& l, const QString&) { l.SetMaxItems(5); },
                                Numbered("e", 5), ""},
                    HistoryCase{"RemoveIgnoresCase",
                                kFull,
                                {"A", "b", "C"},
                                "",
                                [](THistoryList& l, const QString&) { l.RemoveEntry("B"); },
                                {"A", "C"},
                                ""},
                    HistoryCase{"LoadClosesGapsAndNeverReadsBeyondMaxItems",
                                kFull,
                                {"old"},
                                "[Directories]\nHistory0=A\nHistory2=B\nHistory15=Z\n",
                                Load(),
                                {"A", "B"},
                                ""},
                    HistoryCase{"LoadKeepsStoredDuplicates",
                                kFull,
                                {},
                                "[directories]\nhistory0=A\nHISTORY1=a\n",
                                Load(),
                                {"A", "a"},
                                ""},
                    HistoryCase{"SavingFewerWithoutEraseBringsOldKeysBack",
                                kFull,
                                {"n0", "n1", "n2"},
                                kFiveOld,
                                SaveAndLoad(false),
                                {"n0", "n1", "n2", "o3", "o4"},
                                "History3=o3"},
                    HistoryCase{"SavingWithEraseDropsOldKeys",
                                kFull,
                                {"n0", "n1", "n2"},
                                kFiveOld,
                                SaveAndLoad(true),
                                {"n0", "n1", "n2"},
                                ""},
                    HistoryCase{"OneBlankIsStoredAsQuestionMark",
                                kFull,
                                {" ", "x"},
                                "",
                                SaveAndLoad(false),
                                {" ", "x"},
                                "History0=?"},
                    HistoryCase{"PlainVariantWritesOneBlankAsItIsAndLosesIt",
                                kPlain,
                                {" ", "x"},
                                "",
                                SaveAndLoad(false),
                                {"x"},
                                "History1=x"},
                    HistoryCase{"PlainVariantReadsQuestionMarkAsItIs",
                                kPlain,
                                {},
                                "[Directories]\nHistory0=?\n",
                                Load(),
                                {"?"},
                                ""},
                    HistoryCase{"NamesAreStoredAsTheirBytes",
                                kPlain,
                                {"/home/jörg/Übungen", "/tmp"},
                                "",
                                SaveAndLoad(true),
                                {"/home/jörg/Übungen", "/tmp"},
                                "History0=/home/j\xC3\xB6rg/\xC3\x9C"
                                "bungen"}),
    [](const testing::TestParamInfo<HistoryCase>& info) { return std::string(info.param.name); });

// A kill while a list is being saved leaves the old list or the new one, whole, and the rest
// of the file as it was; a temporary file left behind is hidden from patterns like "*.*".
TEST(HistorySave, KillWhileSavingLeavesOneWholeList) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("collavo.INI");
    WriteFile(ini, "[Config]\nKeep=1\n");
    // The seed is fixed, so each execution draws the same delays; where the kill hits still
    // depends on scheduling.
    std::mt19937 random(9);
    for (int run = 0; run < 40; ++run) {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The helper's standard output becomes the write end of the pipe; its first output is
        // taken as the sign that saving has begun.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        // Holds the bytes that argv points to, so it must live until the spawn is done.
        const QByteArray file = QFile::encodeName(ini);
        char* argv[] = {const_cast<char*>(SUITE_HISTORY_SAVE_HELPER),
                        const_cast<char*>(file.constData()), nullptr};
        pid_t pid;
        ASSERT_EQ(posix_spawn(&pid, SUITE_HISTORY_SAVE_HELPER, &actions, nullptr, argv, environ),
                  0);
        posix_spawn_file_actions_destroy(&actions);
        // The parent has to give up its own write end. Otherwise read() would wait for ever if the
        // helper ended without output; this way it returns 0 and `saving` is false.
        close(out[1]);
        char started[7] = {};
        const bool saving = read(out[0], started, sizeof started) > 0;
        close(out[0]);
        usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(random));
        // SIGKILL can't be caught, so the helper has no chance to tidy up. waitpid then makes sure
        // that it is gone before the file is read, and that no dead process is left over if the
        // assertion below ends the test.
        kill(pid, SIGKILL);
        int status;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(saving) << "the helper did not start saving";

        THistoryList list(THistoryVariant::Collavo());
        list.LoadFromIni(ini, "Files");
        // The file starts without a [Files] section, so the first run passes only if one whole
        // list was saved before the kill.
        ASSERT_EQ(list.size(), 15) << "run " << run;
        // Entries are expected to look like 7-e0, 7-e1, with one number before the dash for a
        // whole save. Taking it from the first entry and asking it of the others exposes a mixture
        // of two saves.
        const QString round = list[0].section('-', 0, 0);
        for (int i = 0; i < list.size(); ++i)
            EXPECT_EQ(list[i], QStringLiteral("%1-e%2").arg(round).arg(i)) << "run " << run;
        EXPECT_NE(ReadFile(ini).find("[Config]\nKeep=1\n"), std::string::npos);
    }
    // QDir leaves hidden files out unless asked, so without the flag a left-over temporary file
    // would not be looked at.
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_TRUE(name == "collavo.INI" || name.startsWith('.')) << name.toStdString();
}

// A menu with two fixed items under which the history shows itself.
class HistoryMenu : public testing::Test {
protected:
    void SetUp() override {
        menu.addAction("Öffnen");
        menu.addAction("Speichern");
    }
    QStringList Captions() const {
        QStringList captions;
        for (const QAction* action : menu.actions())
            captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return captions;
    }
    // Skips the two fixed items and the separator. Fetch the pointer anew after the list changes,
    // as the menu's items are then replaced.
    QAction* Item(int entry) const { return menu.actions().at(3 + entry); }

    QMenu menu;
};

TEST_F(HistoryMenu, NumbersEntriesInHexAndReportsTheChosenOne) {
    THistoryList list(kPlain);
    for (int i = 11; i >= 1; --i) list.AddEntry("f" + QString::number(i));
    list.SetMenu(&menu);
    // The two items found by SetMenu() are the fixed part; the separator before the entries is not
    // counted.
    EXPECT_EQ(list.MenuFixed(), 2);
    const QStringList captions = Captions();
    ASSERT_EQ(captions.size(), 2 + 1 + 11);
    EXPECT_EQ(captions.mid(0, 4), (QStringList{"Öffnen", "Speichern", "-", "&1 f1"}));
    EXPECT_EQ(captions.mid(11), (QStringList{"&9 f9", "&A f10", "&B f11"}));
    // The index counts from 0 and the number shown from 1, in hex: index 15 is number 16, written
    // 10. The & makes the first digit the access key.
    EXPECT_EQ(HistoryMenuCaption(15, "x"), "&10 x");

    QObject* sender = nullptr;
    QString chosen;
    list.OnSelect = [&](QObject* s, const QString& entry) {
        sender = s;
        chosen = entry;
    };
    // The caption "&B f11" carries number 11, which leads back to index 10. The handler gets the
    // menu as sender, not the clicked action.
    Item(10)->trigger();
    EXPECT_EQ(sender, &menu);
    EXPECT_EQ(chosen, "f11");
    // The owner moves the entry to the top; the menu follows, the fixed part stays.
    list.AddEntry(chosen);
    EXPECT_EQ(Captions().mid(0, 5), (QStringList{"Öffnen", "Speichern", "-", "&1 f11", "&2 f1"}));
    EXPECT_EQ(Captions().size(), 14);
}

TEST_F(HistoryMenu, RadioCheckStaysOnTheChosenEntryAfterItIsAddedAgain) {
    THistoryList list(kFull);
    list.RadioItems = true;
    list.append(QStringList{"a", "b", "c"});
    list.SetMenu(&menu);
    // The handler changes the list while the click on one of its items is still being handled, and
    // thereby replaces that very item.
    list.OnSelect = [&](QObject*, const QString& entry) { list.AddEntry(entry); };
    Item(2)->trigger();
    QApplication::processEvents();  // the replaced items are deleted later
    EXPECT_EQ(list, (QStringList{"c", "a", "b"}));
    // Current holds the text and not a position, so the check follows c from index 2 to index 0.
    EXPECT_EQ(list.Current, "c");
    EXPECT_TRUE(Item(0)->isChecked());
    EXPECT_FALSE(Item(1)->isChecked());
    EXPECT_FALSE(Item(2)->isChecked());
}

TEST_F(HistoryMenu, PlainVariantNeverChecks) {
    THistoryList list(kPlain);
    list.RadioItems = true;
    list.append(QStringList{"a", "b"});
    list.SetMenu(&menu);
    // MenuClick reads nothing without a handler, so even this empty one is needed for the click to
    // count.
    list.OnSelect = [](QObject*, const QString&) {};
    Item(1)->trigger();
    EXPECT_FALSE(Item(1)->isChecked());
    EXPECT_FALSE(Item(1)->isCheckable());
}

TEST_F(HistoryMenu, CaptionWithoutReadableNumberRaises) {
    THistoryList list(kPlain);
    list.append(QStringList{"a"});
    list.SetMenu(&menu);
    bool called = false;
    list.OnSelect = [&](QObject*, const QString&) { called = true; };
    // G is no hex digit, "&1a" has no blank after the number, and "&" has nothing behind it.
    for (const char* caption : {"&G1 a", "&1a", "&"}) {
        Item(0)->setText(caption);
        EXPECT_THROW(list.MenuClick(Item(0)), std::invalid_argument) << caption;
    }
    EXPECT_FALSE(called);
    // Without an owner's handler nothing is read at all.
    list.OnSelect = nullptr;
    // The caption is still the unreadable "&", so silence here shows that the missing handler is
    // noticed first.
    EXPECT_NO_THROW(list.MenuClick(Item(0)));
}

class HistoryComboTest : public testing::Test {
protected:
    QTemporaryDir dir;
    QString ini = dir.filePath("dorrith.INI");
};

TEST_F(HistoryComboTest, LoadsWhenNamedAndSavesWhenDestroyed) {
    WriteFile(ini, "[Files]\nHistory0=a.ps\nHistory1=b.ps\n");
    {
        // The inner block ends the combo's life, and with it comes the save; the file can be
        // checked only afterwards.
        THistoryCombo combo(nullptr, kPlain);
        combo.Loaded();  // nothing named yet: nothing loaded
        EXPECT_EQ(combo.count(), 0);
        combo.SetIniFile(ini, "Files");
        EXPECT_EQ(combo.count(), 2);
        combo.setEditText("typed");
        combo.AddEntry("c.ps");
        EXPECT_EQ(combo.currentText(), "typed");  // the list changes, the field stays
        EXPECT_EQ(combo.itemText(0), "c.ps");
    }
    EXPECT_NE(ReadFile(ini).find("History0=c.ps"), std::string::npos);
    THistoryCombo again(nullptr, kPlain);
    again.SetIniFile(ini, "Files");
    EXPECT_EQ(again.History(), (QStringList{"c.ps", "a.ps", "b.ps"}));
}

// Entries that are no UTF-8 (written by an older program) are shown in Windows-1252 and
// written back with their own bytes, never as U+FFFD.
TEST_F(HistoryComboTest, EntriesThatAreNoUtf8KeepTheirBytes) {
    // A lone E9 is not valid UTF-8 and reads as é; C3 A4 is valid and becomes ä. In 80 81 the
    // first byte is the euro sign in Windows-1252, while 81 has no character there and shows as
    // U+0081.
    WriteFile(ini, "[Files]\nHistory0=caf\xe9.ps\nHistory1=\xc3\xa4.ps\nHistory2=\x80\x81.ps\n");
    {
        THistoryCombo combo(nullptr, kPlain);
        combo.SetIniFile(ini, "Files");
        EXPECT_EQ(combo.History(), (QStringList{QString::fromUtf16(u"caf\u00e9.ps"),
                                                QString::fromUtf16(u"\u00e4.ps"),
                                                QString::fromUtf16(u"\u20ac\u0081.ps")}));
        EXPECT_EQ(combo.History().Bytes(combo.History().at(0)), "caf\xe9.ps");
        EXPECT_EQ(combo.History().Bytes(combo.History().at(1)), "\xc3\xa4.ps");
        combo.AddEntry("new.ps");
    }
    // The bytes go with the entry, not with its key: the new entry moves the old ones down by one
    // number, and E9 is still a single byte.
    EXPECT_EQ(ReadFile(ini),
              "[Files]\nHistory0=new.ps\nHistory1=caf\xe9.ps\nHistory2=\xc3\xa4.ps\n"
              "History3=\x80\x81.ps\n");
}

TEST_F(HistoryComboTest, LeavingTheFieldRunsTheExitHandlerAndAddsOnlyWithAutoUpdate) {
    for (const THistoryVariant& variant : {kFull, kPlain}) {
        THistoryCombo combo(nullptr, variant);
        int exits = 0;
        // Starts at a value no list size can have, so a handler that did not run is not taken for
        // an empty list.
        qsizetype entriesAtExit = -1;
        QObject::connect(&combo, &THistoryCombo::Exit, [&] {
            ++exits;
            entriesAtExit = combo.History().size();
        });
        combo.setEditText("/home/ute");
        QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
        QApplication::sendEvent(&combo, &popup);
        EXPECT_EQ(exits, 0);
        QFocusEvent tab(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&combo, &tab);
        EXPECT_EQ(exits, 1);
        EXPECT_EQ(entriesAtExit, 0);  // the form's handler runs first
        EXPECT_EQ(combo.count(), variant.autoUpdate ? 1 : 0);
    }
}

// The field in a shown window beside a button, driven by real input events.
class HistoryComboInWindow : public testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(combo);
        layout->addWidget(other);
        other->setFocusPolicy(Qt::StrongFocus);
        ASSERT_TRUE(platform::testing::ShowActive(&window));
        // The last one added is on top: /a/ has index 0 and /b/ index 1.
        combo->AddEntry("/b/");
        combo->AddEntry("/a/");
        QObject::connect(combo, &THistoryCombo::Change, [this] { ++changes; });
    }

    QWidget window;
    THistoryCombo* combo = new THistoryCombo(&window, THistoryVariant::Lettrun());
    QPushButton* other = new QPushButton("weiter", &window);
    int changes = 0;
};

TEST_F(HistoryComboInWindow, ChangeIsAnEditOrAPickOfAnotherTextOnly) {
    using platform::testing::ClickInto;
    // The program's own changes are none.
    combo->setEditText("/b/");
    // Passes through /a/ and no selection and ends on /b/, so the text matches the older entry
    // although the index was set to -1.
    combo->setCurrentIndex(0);
    combo->setCurrentIndex(-1);
    combo->setEditText("/b/");
    EXPECT_EQ(changes, 0);
    // Into the field and out again, or Enter, on a text that matches an entry: no pick, also
    // when the entry is not the newest.
    ClickInto(combo);
    ASSERT_TRUE(combo->hasFocus());
    QTest::keyClick(combo, Qt::Key_Return);
    ClickInto(other);
    ASSERT_TRUE(other->hasFocus());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(combo->currentText(), "/b/");
    // Typing is a change.
    ClickInto(combo);
    // End sets the cursor behind the text and drops a selection, so the x is appended and replaces
    // nothing.
    QTest::keyClick(combo, Qt::Key_End);
    QTest::keyClicks(combo, "x");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(combo->currentText(), "/b/x");
    // Another entry by the arrow keys (leaving the field made "/b/" the newest entry).
    ASSERT_EQ(combo->History(), (QStringList{"/b/", "/a/"}));
    // The program's own step to /b/ is not counted, so the one new change comes from the Down key.
    combo->setCurrentIndex(0);
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentText(), "/a/");
    EXPECT_EQ(changes, 2);
    // From the list: another entry is a change, the text the field holds already is none.
    for (const auto& [entry, expected] :
         {std::pair{"/b/", 3}, std::pair{"/b/", 3}, std::pair{"/a/", 4}}) {
        // The expected counts add up over the rounds, so their order matters: the field starts on
        // /a/, picking /b/ makes 3, picking it again leaves 3, and going back to /a/ makes 4.
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        ASSERT_TRUE(view->isVisible());
        const QRect item = view->visualRect(view->model()->index(combo->findText(entry), 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
        QApplication::processEvents();
        EXPECT_EQ(combo->currentText(), entry);
        EXPECT_EQ(changes, expected) << entry;
    }
}

}  // namespace
}  // namespace common
