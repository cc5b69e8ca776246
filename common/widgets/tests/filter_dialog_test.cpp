// The filter dialog driven offscreen through its controls: reading and rebuilding the list,
// the buttons, the keys of the edit fields and the rows that cannot be selected.
#include "common/widgets/filter_dialog.h"

#include "platform/testing/layout_check.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace common {
namespace {

// Answers the modal showing with a script that works the controls while the dialog is shown.
class Scripted : public TFilterDialog {
public:
    // Returns the dialog's answer, or -1 to leave it to what the controls set.
    std::function<int(Scripted&)> script;

protected:
    int ShowModal() override {
        // Clears the result of an earlier showing, which would otherwise count when the script
        // returns -1 without closing the dialog.
        setResult(QDialog::Rejected);
        show();
        const int answer = script ? script(*this) : -1;
        const int result = answer >= 0 ? answer : this->result();
        hide();
        return result;
    }
};

// Sends the press straight to the widget, so the target need not have the focus. Return carries
// its text as a real key press does; a key the widget ignores goes on to its parents, as usual in
// Qt.
void Key(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier,
                    key == Qt::Key_Return ? QStringLiteral("\r") : QString());
    QApplication::sendEvent(target, &press);
}

void Click(QTableWidget* grid, int gridRow) {
    // Grid rows are counted from 1 here, model rows from 0: gridRow 3 is model row 2. The point
    // lies in the pattern column, in the coordinates of the viewport, which is where an item view
    // takes its mouse events.
    const QPoint at = grid->visualRect(grid->model()->index(gridRow - 1, 1)).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // On the release no button is held any more, hence NoButton in the state while LeftButton
        // stays the cause.
        QMouseEvent event(type, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &event);
    }
}

// The entries of the table as "name=pattern" lines, rows 1..EntryCount.
std::string Table(const TFilterDialog& d) {
    // Row 0 holds the column captions, so the entries start at 1; Cell takes the column first.
    std::string out;
    for (int r = 1; r <= d.EntryCount; ++r)
        out += (d.Cell(0, r) + "=" + d.Cell(1, r)).toStdString() + ";";
    return out;
}

// Gives the two edit fields the same "name=pattern" form as a table entry.
std::string Edits(const TFilterDialog& d) {
    return (d.FilterNameEdit->text() + "=" + d.FilterEdit->text()).toStdString();
}

void SetEdits(TFilterDialog& d, const QString& name, const QString& pattern) {
    d.FilterNameEdit->setText(name);
    d.FilterEdit->setText(pattern);
}

// More entries than the 14 the table takes. Each adds "N1 (*.1)|*.1|" with its own number, and the
// last bar is cut off since the list does not end in one.
QString TwentyEntries() {
    QString list;
    for (int i = 1; i <= 20; ++i) list += QStringLiteral("N%1 (*.%1)|*.%1|").arg(i);
    list.chop(1);
    return list;
}

TEST(FilterDialog, OpensOnTheListAndHandsItBackOnOk) {
    struct Case {
        QString list;
        std::string table;  // as the dialog opens
        QString afterOk;
    };
    // The cases cover an empty list, a name without a pattern, which gets *.*, and a pattern
    // alone, which gets an empty name. On OK a name is extended by its pattern in brackets:
    // "Texte" becomes "Texte (*.txt)", but "Vorgabe (*.TXT)" already has it and stays.
    const Case cases[] = {
        {"", "", ""},
        {"Text|", "Text=*.*;", "Text (*.*)|*.*"},
        {"*.txt;*.doc", "=*.txt;*.doc;", " (*.txt;*.doc)|*.txt;*.doc"},
        {"Texte|*.txt|Vorgabe (*.TXT)|*.TXT", "Texte=*.txt;Vorgabe (*.TXT)=*.TXT;",
         "Texte (*.txt)|*.txt|Vorgabe (*.TXT)|*.TXT"},
    };
    Scripted dialog;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list.toStdString());
        dialog.script = [&](Scripted& d) {
            EXPECT_EQ(Table(d), c.table);
            // Row 1 is selected even when the list is empty and there is no entry in it.
            EXPECT_EQ(d.Row(), 1);
            EXPECT_EQ(d.focusWidget(), d.FilterNameEdit);
            EXPECT_EQ(d.FilterNameEdit->text(), d.Cell(0, 1));
            EXPECT_EQ(d.FilterEdit->text(), d.Cell(1, 1));
            return QDialog::Accepted;
        };
        QString filter = c.list;
        EXPECT_TRUE(dialog.Execute("Dateitypen", filter));
        EXPECT_EQ(filter, c.afterOk);
        EXPECT_EQ(dialog.windowTitle(), "Dateitypen");
    }
    EXPECT_EQ(dialog.Cell(0, 0), "Filtername");
    EXPECT_EQ(dialog.Cell(1, 0), "Filter");
}

TEST(FilterDialog, KeepsFourteenEntriesAndLeavesTheListAloneOnCancel) {
    Scripted dialog;
    const QString twenty = TwentyEntries();
    dialog.script = [](Scripted& d) {
        // Entries 15 to 20 are dropped on reading.
        EXPECT_EQ(d.EntryCount, 14);
        EXPECT_EQ(d.Cell(0, 14), "N14 (*.14)");
        // Changes the table before cancelling, to show that the edit stays in the dialog and does
        // not reach the caller's list.
        SetEdits(d, "changed", "*.x");
        d.ReplBtn->click();
        Key(d.FilterNameEdit, Qt::Key_Escape);  // the Cancel button's key
        return -1;
    };
    QString filter = twenty;
    EXPECT_FALSE(dialog.Execute("", filter));
    EXPECT_EQ(filter, twenty);
    // An empty caption gives the dialog its default title.
    EXPECT_EQ(dialog.windowTitle(), "Filter Dialog");

    dialog.script = [](Scripted&) { return QDialog::Accepted; };
    EXPECT_TRUE(dialog.Execute("", filter));
    // Accepting does cut the list: what comes back ends before "|N15". The 14 names have their
    // patterns in brackets already, so the text is otherwise the same.
    EXPECT_EQ(filter, twenty.left(twenty.indexOf("|N15")));
}

TEST(FilterDialog, ButtonsMoveDeleteInsertAndReplace) {
    Scripted dialog;
    dialog.script = [](Scripted& d) {
        // Up on the first row and down on the last do nothing.
        d.UpBtn->click();
        EXPECT_EQ(Table(d), "A=a;B=b;C=c;");
        // A and B change places and the selection goes along with A, to row 2.
        d.DownBtn->click();
        EXPECT_EQ(Table(d), "B=b;A=a;C=c;");
        EXPECT_EQ(d.Row(), 2);
        EXPECT_EQ(Edits(d), "A=a");
        // The first click takes A to row 3; the second finds it on the last row and changes
        // nothing.
        d.DownBtn->click();
        d.DownBtn->click();
        EXPECT_EQ(Table(d), "B=b;C=c;A=a;");
        EXPECT_EQ(d.Row(), 3);
        d.UpBtn->click();
        EXPECT_EQ(Table(d), "B=b;A=a;C=c;");
        EXPECT_EQ(Edits(d), "A=a");

        SetEdits(d, "N", "*.n");
        // The new entry goes in front of the selected one: A was on row 2, so N takes row 2, stays
        // selected, and A moves to row 3.
        d.InsertBtn->click();
        EXPECT_EQ(Table(d), "B=b;N=*.n;A=a;C=c;");
        EXPECT_EQ(d.Row(), 2);
        SetEdits(d, "R", "*.r");
        d.ReplBtn->click();
        EXPECT_EQ(Table(d), "B=b;R=*.r;A=a;C=c;");

        // Deleting the last entry moves the selection up; the edit fields keep their texts.
        EXPECT_TRUE(d.SelectRow(4));
        d.DeleteBtn->click();
        EXPECT_EQ(Table(d), "B=b;R=*.r;A=a;");
        EXPECT_EQ(d.Row(), 3);
        // SelectRow loaded these texts, and deleting does not load those of the newly selected
        // row.
        EXPECT_EQ(Edits(d), "C=c");
        // The row set free must be emptied, not just left out of the count.
        EXPECT_EQ(d.Cell(0, 4), "");
        EXPECT_TRUE(d.SelectRow(1));
        d.DeleteBtn->click();
        EXPECT_EQ(Table(d), "R=*.r;A=a;");
        // When the first entry goes, the next one moves up into row 1 and the selection stays
        // there.
        EXPECT_EQ(d.Row(), 1);
        // Two entries are left, so the third click meets an empty table; the selection must still
        // be row 1.
        d.DeleteBtn->click();
        d.DeleteBtn->click();
        d.DeleteBtn->click();  // nothing left to delete
        EXPECT_EQ(d.EntryCount, 0);
        EXPECT_EQ(d.Row(), 1);
        return QDialog::Accepted;
    };
    QString filter = "A|a|B|b|C|c";
    EXPECT_TRUE(dialog.Execute("", filter));
    EXPECT_EQ(filter, "");
}

TEST(FilterDialog, FullAndEmptyTables) {
    Scripted dialog;
    dialog.script = [](Scripted& d) {
        SetEdits(d, "X", "*.x");
        d.InsertBtn->click();  // the table is full
        EXPECT_EQ(d.EntryCount, 14);
        // The refused insertion must not have pushed any entry down.
        EXPECT_EQ(d.Cell(0, 1), "N1 (*.1)");
        EXPECT_TRUE(d.SelectRow(14));
        // Set again because selecting row 14 loaded that entry's texts into the fields.
        SetEdits(d, "X", "*.x");
        Key(d.FilterEdit, Qt::Key_Return);  // full: replaces instead of appending
        EXPECT_EQ(d.EntryCount, 14);
        EXPECT_EQ(d.Cell(0, 14), "X");
        EXPECT_EQ(d.Cell(0, 13), "N13 (*.13)");
        return QDialog::Accepted;
    };
    QString filter = TwentyEntries();
    EXPECT_TRUE(dialog.Execute("", filter));
    // X was stored without brackets, so the pattern is added to the name when the list is rebuilt.
    EXPECT_TRUE(filter.endsWith("|X (*.x)|*.x")) << filter.toStdString();

    // Replacing on an empty table writes row 1 without counting it.
    dialog.script = [](Scripted& d) {
        SetEdits(d, "Texte", "*.txt");
        d.ReplBtn->click();
        EXPECT_EQ(d.Cell(0, 1), "Texte");
        // The count decides what is handed back: with 0 entries the list stays empty although row
        // 1 shows a text.
        EXPECT_EQ(d.EntryCount, 0);
        return QDialog::Accepted;
    };
    filter.clear();
    EXPECT_TRUE(dialog.Execute("", filter));
    EXPECT_EQ(filter, "");
}

TEST(FilterDialog, EnterInTheFieldsStoresAndNeverCloses) {
    Scripted dialog;
    dialog.script = [](Scripted& d) {
        // An empty table: Enter in the pattern field appends the first entry.
        SetEdits(d, "Texte", "*.txt");
        // In the name field Enter only moves on to the pattern field; storing happens on Enter
        // there, which then returns the focus for the next entry.
        Key(d.FilterNameEdit, Qt::Key_Return);
        EXPECT_EQ(d.focusWidget(), d.FilterEdit);
        Key(d.FilterEdit, Qt::Key_Return);
        EXPECT_EQ(Table(d), "Texte=*.txt;");
        EXPECT_EQ(d.focusWidget(), d.FilterNameEdit);
        // On the last entry the texts are appended as a copy, not written over it.
        SetEdits(d, "Texte (*.TXT)", "*.md");
        // Row 1 of 1 is selected and thus the last entry, so this becomes row 2 and row 1 keeps
        // its pattern.
        Key(d.FilterEdit, Qt::Key_Return);
        EXPECT_EQ(Table(d), "Texte=*.txt;Texte (*.TXT)=*.md;");
        EXPECT_EQ(d.Row(), 2);
        // Before the last entry they replace the selected one.
        Key(d.FilterNameEdit, Qt::Key_Up);
        EXPECT_EQ(d.Row(), 1);
        EXPECT_EQ(Edits(d), "Texte=*.txt");
        Key(d.FilterNameEdit, Qt::Key_Up);
        EXPECT_EQ(d.Row(), 1);
        // Up has loaded row 1 into the fields, so only the pattern needs changing. Row 1 of 2 is
        // not the last entry, and Enter now overwrites it.
        d.FilterEdit->setText("*.text");
        Key(d.FilterEdit, Qt::Key_Return);
        EXPECT_EQ(Table(d), "Texte=*.text;Texte (*.TXT)=*.md;");
        Key(d.FilterNameEdit, Qt::Key_Down);
        // One press more than there are rows below, to show that Down stops at the last entry.
        Key(d.FilterNameEdit, Qt::Key_Down);
        EXPECT_EQ(d.Row(), 2);
        EXPECT_EQ(Edits(d), "Texte (*.TXT)=*.md");
        EXPECT_TRUE(d.isVisible());
        // Still the value set before showing: none of the Enter presses has triggered the OK
        // button.
        EXPECT_EQ(d.result(), QDialog::Rejected);
        d.OKBtn->click();
        return -1;
    };
    QString filter;
    EXPECT_TRUE(dialog.Execute("", filter));
    // "Texte" gets its new pattern in brackets, while "Texte (*.TXT)" stays as it is although its
    // pattern is now *.md.
    EXPECT_EQ(filter, "Texte (*.text)|*.text|Texte (*.TXT)|*.md");
}

TEST(FilterDialog, OnlyRowsWithEntriesCanBeSelected) {
    Scripted dialog;
    dialog.script = [](Scripted& d) {
        Click(d.FilterListe, 2);
        EXPECT_EQ(d.Row(), 2);
        EXPECT_EQ(Edits(d), "B=b");
        // The grid has this row, but with two entries it is empty; the click must change neither
        // the selection nor the edit fields.
        Click(d.FilterListe, 3);  // below the last entry
        EXPECT_EQ(d.Row(), 2);
        // The table widget counts from 0, so its row 1 is the dialog's row 2.
        EXPECT_EQ(d.FilterListe->currentRow(), 1);
        EXPECT_EQ(Edits(d), "B=b");
        EXPECT_FALSE(d.SelectRow(5));
        // The grid's own keys stop at the last entry too.
        d.FilterListe->setFocus();
        Key(d.FilterListe, Qt::Key_Down);
        EXPECT_EQ(d.Row(), 2);
        Key(d.FilterListe, Qt::Key_Up);
        EXPECT_EQ(d.Row(), 1);
        EXPECT_EQ(Edits(d), "A=a");
        return QDialog::Rejected;
    };
    QString filter = "A|a|B|b";
    EXPECT_FALSE(dialog.Execute("", filter));
}

TEST(FilterDialog, ASecondCallShowsNothingOfALongerFirstList) {
    Scripted dialog;
    QString filter = "A|a|B|b|C|c";
    dialog.script = [](Scripted&) { return QDialog::Rejected; };
    dialog.Execute("", filter);
    dialog.script = [](Scripted& d) {
        EXPECT_EQ(Table(d), "X=x;");
        // Table stops at EntryCount and would miss leftovers, so the cells behind the single entry
        // are read directly; the first list had filled rows 2 and 3.
        EXPECT_EQ(d.Cell(0, 2), "");
        EXPECT_EQ(d.Cell(1, 3), "");
        EXPECT_EQ(Edits(d), "X=x");
        return QDialog::Accepted;
    };
    filter = "X|x";
    dialog.Execute("", filter);
}

TEST(FilterDialog, Layout) {
    Scripted dialog;
    dialog.script = [](Scripted& d) {
        // The picture is taken while the dialog is shown, and its path goes into each failure
        // message so that a reported problem can be looked at.
        const QString png = testing_support::SaveGrab(&d, "filter_dialog");
        for (const std::string& problem : testing_support::LayoutProblems(&d))
            ADD_FAILURE() << problem << " (see " << png.toStdString() << ")";
        return QDialog::Rejected;
    };
    QString filter = "Texte|*.txt|PostScript-Dateien (*.ps;*.eps)|*.ps;*.eps|alle|*.*";
    dialog.Execute("Datei-Filter", filter);
}

}  // namespace
}  // namespace common
