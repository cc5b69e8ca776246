// The main window: first start, settings kept in the documents folder, the menu, the
// commands that change paper and output, closing with a changed sheet.
#include "collavo/tests/form_test_support.h"

#include "collavo/number_dialog.h"
#include "collavo/toolbar_icons.h"
#include "common/widgets/filter_dialog.h"
#include "common/widgets/float_edit.h"
#include "common/widgets/size_dialog.h"
#include "common/widgets/verz_dialog.h"
#include "platform/profile_file.h"
#include "platform/testing/layout_check.h"

#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>

#include <fstream>

namespace collavo::testing {
namespace {

using Form = FormTest;

// Separators become "-", so that comparing one list checks the captions, their order and their
// grouping together. The captions keep their ampersands, which makes the access keys part of the
// check.
QStringList Captions(const QMenu* menu) {
    QStringList out;
    for (const QAction* a : menu->actions()) out << (a->isSeparator() ? "-" : a->text());
    return out;
}

// The caption must match exactly, ampersand included; without a match the result is nullptr.
QMenu* SubMenu(const QMenuBar* bar, const QString& caption) {
    for (QAction* a : bar->actions())
        if (a->text() == caption) return a->menu();
    return nullptr;
}

// Pins down the defaults that hold when there is no settings file. Other tests lean on them, such
// as the A4 size, the output to LPT3 and the file name KVD.PS.
TEST_F(Form, FirstStartWithoutSettings) {
    TestForm& f = Open();
    EXPECT_EQ(f.windowTitle(), "EPS-Dateien drucken [unbenannt]");
    EXPECT_FALSE(f.Blatt.Landscape);
    EXPECT_EQ(f.Blatt.PaperWidth, 21.0);
    EXPECT_EQ(f.Blatt.PaperHeight, 29.6);
    EXPECT_EQ(f.Printer, 3);
    EXPECT_EQ(f.PrintFile, "KVD.PS");
    EXPECT_EQ(f.GridWidth, 5);
    // Ten times the grid width in mm: 5 gives 50 here, 7 gives 70 and 25 gives 250 in the tests
    // below.
    EXPECT_EQ(f.GridStep, 50);
    EXPECT_EQ(f.WorkDir, Home());
    EXPECT_EQ(f.Filter, "EPS-Dateien|*.eps");
    EXPECT_EQ(f.Blatt.DefaultFont, TPSFontRec{});
    EXPECT_EQ(f.pos(), QPoint(0, 0));
    EXPECT_EQ(f.width(), 500);
    // The menu bar is part of the form's height, and how tall it is depends on the font and style,
    // so only the rest is a fixed 400.
    EXPECT_EQ(f.height() - f.menuBar()->height(), 400);
    EXPECT_EQ(f.StatusText->text(), "Ausgabe nach LPT3");
    EXPECT_TRUE(f.HochItem->isChecked());
    EXPECT_TRUE(f.PrinterItems[3]->isChecked());
    // The fitted view: the page is shown at 64 / ZoomDiv times the fitted size, here 64 / 64 = 1.
    EXPECT_EQ(f.ZoomDiv, 64);
    EXPECT_EQ(f.MovingIndex, -1);
}

// Changes settings in one form, ends it, looks at the file it leaves and then opens a second form
// on that file. Checking the file as well as the second form shows which side is wrong if a value
// does not come back.
TEST_F(Form, SettingsAreWrittenAtTheEndAndReadBack) {
    TestForm& f = Open();
    f.QuerItemClick();
    f.SelectPrinter(0);
    f.PrintFile = "blatt.ps";
    f.GridWidth = 7;
    f.Blatt.DefaultFont = {2, 24, 0, 3, 0x0000FF};
    f.Blatt.PaperWidth = 20.5;
    f.move(30, 40);
    f.resize(620, 480);
    // Ending the form is what writes the file, so nothing can be read before this line. The
    // reference f belongs to the form that is gone and must not be used after it.
    form.reset();

    const platform::ProfileFile ini(IniPath());
    EXPECT_EQ(ini.ReadString("Config", "Landscape", ""), "1");
    EXPECT_EQ(ini.ReadString("Config", "Printer", ""), "0");
    EXPECT_EQ(ini.ReadString("Config", "PaperWidth", ""), "20.5");
    EXPECT_EQ(ini.ReadString("Config", "PaperHeight", ""), "29.6");
    EXPECT_EQ(ini.ReadString("Form", "State", ""), "0");
    EXPECT_EQ(ini.ReadString("Font", "FontSize", ""), "24");
    // Compares the names and their order in the file. GridStep is not among them: it follows from
    // GridWidth, and the second form below has 70 from the stored 7.
    EXPECT_EQ(ini.ReadSection("Config"),
              (std::vector<std::string>{"WorkDir", "Filter", "Printer", "PrintFile", "Landscape",
                                        "PaperHeight", "PaperWidth", "GridWidth"}));

    TestForm& again = Open();
    EXPECT_TRUE(again.Blatt.Landscape);
    EXPECT_TRUE(again.QuerItem->isChecked());
    EXPECT_EQ(again.Printer, 0);
    EXPECT_TRUE(again.PrinterItems[0]->isChecked());
    // Output to a file shows the full path: the bare name "blatt.ps" is joined to the home folder,
    // which is the WorkDir here.
    EXPECT_EQ(again.StatusText->text(), "Ausgabe nach " + home.path() + "/blatt.ps");
    EXPECT_EQ(again.GridStep, 70);
    EXPECT_EQ(again.Blatt.DefaultFont, (TPSFontRec{2, 24, 0, 3, 0x0000FF}));
    EXPECT_EQ(again.Blatt.PaperWidth, 20.5);
    EXPECT_EQ(again.pos(), QPoint(30, 40));
    EXPECT_EQ(again.width(), 620);
}

TEST_F(Form, ASettingsFileThatCannotBeWrittenIsReportedAtTheClose) {
    TestForm& f = Open();
    QDir().mkpath(QString::fromStdString(IniPath()));  // a folder where the file belongs
    // The failed write is reported but does not hold the window open.
    EXPECT_TRUE(f.close());
    // An assertion that ends the test, since the next line reads the first message and there may
    // be none.
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_EQ(answers.messages[0].type, platform::MsgType::Error);
    form.reset();  // written once: nothing more to report
    EXPECT_EQ(answers.messages.size(), 1u);
}

TEST_F(Form, OddSettingValues) {
    {
        // The stream lives only in this block; its end flushes and closes the file before Open
        // reads it.
        std::ofstream ini(IniPath());
        ini << "[Config]\nPrinter=7\nGridWidth=0\nPaperHeight=29,6\nPrintFile=out\n";
    }
    TestForm& f = Open();
    // A port number the menu does not have checks "Datei", but the output stays that port.
    EXPECT_TRUE(f.PrinterItems[0]->isChecked());
    EXPECT_EQ(f.StatusText->text(), "Ausgabe nach LPT7");
    EXPECT_EQ(f.Printer, 7);
    // No grid of 0 mm: nothing could be snapped to it.
    EXPECT_EQ(f.GridWidth, 5);
    // A number in the other decimal form is unreadable and gives the default.
    EXPECT_EQ(f.Blatt.PaperHeight, 29.6);
}

// Compares the complete menu tree by caption, so an entry added, moved or renamed in the form has
// to be changed here too.
TEST_F(Form, TheWholeMenu) {
    TestForm& f = Open();
    QStringList top;
    for (const QAction* a : f.menuBar()->actions()) top << a->text();
    EXPECT_EQ(top,
              (QStringList{"&Datei", "&Text", "D&rucken", "&Anzeige", "&Einstellungen", "&Info"}));
    EXPECT_EQ(
        Captions(SubMenu(f.menuBar(), "&Datei")),
        (QStringList{"&neues Blatt", "Blatt &laden ...", "Blatt &sichern", "Blatt sichern &als ...",
                     "-", "L&iste", "-", "E&PS einfügen ...", "-", "&Ende"}));
    EXPECT_EQ(Captions(SubMenu(f.menuBar(), "&Text")),
              (QStringList{"&Neu Einfügen", "-", "PS-&Font"}));
    EXPECT_EQ(Captions(SubMenu(f.menuBar(), "&Anzeige")),
              (QStringList{"&anpassen", "&größer", "&kleiner", "-", "&Vorschau"}));
    EXPECT_EQ(Captions(SubMenu(f.menuBar(), "&Einstellungen")),
              (QStringList{"&Pfad für EPS-Dateien", "Datei-&Filter", "-", "Papier-F&ormat",
                           "&Raster", "&Standard-Boxgröße", "-", "&Drucker"}));
    EXPECT_EQ(Captions(f.PapierMenu), (QStringList{"&hoch", "&quer", "-", "&A4", "&individuell"}));
    // The file stands last in the menu but is PrinterItems[0]; the indexes 1 to 4 are the ports of
    // the same number.
    EXPECT_EQ(Captions(f.DruckerMenu), (QStringList{"LPT1", "LPT2", "LPT3", "LPT4", "-", "Datei"}));
    EXPECT_EQ(Captions(f.TextPopup),
              (QStringList{"Text", "-", "&löschen", "&kopieren", "&ändern", "-", "&Font"}));

    // The printer items are one radio group and name the output.
    f.PrinterItems[2]->trigger();
    // Triggering an item does what a click does: it sets the number, moves the check mark and
    // renews the status text.
    EXPECT_EQ(f.Printer, 2);
    EXPECT_FALSE(f.PrinterItems[3]->isChecked());
    EXPECT_EQ(f.StatusText->text(), "Ausgabe nach LPT2");
    f.PrinterItems[0]->trigger();
    EXPECT_EQ(f.StatusText->text(), "Ausgabe nach " + home.path() + "/KVD.PS");
}

// Checks hints, icons and order of the tool buttons in one pass, then that the two paper buttons
// reach the sheet, and last that the window as drawn has no layout problems.
TEST_F(Form, ToolbarHintsAndPicture) {
    TestForm& f = Open();
    const std::vector<std::pair<QToolButton*, QString>> hints = {
        {f.ClearBtn, "neues Blatt anlegen"},
        {f.LoadBtn, "Blatt laden"},
        {f.SaveBtn, ""},
        {f.InsertBtn, "EPS einfügen"},
        {f.TextBtn, "EPS einfügen"},
        {f.UpdateBtn, "Aktualisieren"},
        {f.HochBtn, "Hochformat"},
        {f.QuerBtn, "Querformat"},
        {f.SpeedButton1, "ganze Seite anzeigen"},
        {f.ZoomIn, "vergrößern"},
        {f.ZoomOut, "verkleinern"},
        {f.PrintBtn, "drucken"},
        {f.EndBtn, "Ende"}};
    // Starts below 0, so that a first button at the left edge, x = 0, still counts as further
    // right.
    int left = -1;
    for (const auto& [button, hint] : hints) {
        EXPECT_EQ(button->toolTip(), hint) << button->objectName().toStdString();
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_GT(button->x(), left);  // left to right in this order
        left = button->x();
    }
    f.QuerBtn->click();
    EXPECT_TRUE(f.Blatt.Landscape);
    f.HochBtn->click();
    EXPECT_FALSE(f.Blatt.Landscape);

    // The picture is saved before the check, so that each problem reported below can name the
    // image that shows it.
    const QString png = testing_support::SaveGrab(&f, "collavo_form_empty");
    for (const std::string& problem : testing_support::LayoutProblems(&f))
        ADD_FAILURE() << problem << " (see " << png.toStdString() << ")";
}

TEST_F(Form, PaperCommandsSetUpTheView) {
    TestForm& f = Open();
    // Spoils the width first; otherwise the A4 command would have nothing to restore and the test
    // would pass even if it did nothing.
    f.Blatt.PaperWidth = 10;
    f.A4FormItemClick();
    EXPECT_EQ(f.Blatt.PaperWidth, 21.0);
    EXPECT_EQ(f.Blatt.PaperHeight, 29.6);
    // Width by height in portrait: 21.0 / 29.6 is about 0.709.
    EXPECT_NEAR(f.PageAspect, 21.0 / 29.6, 1e-12);

    // The paper dialog, cancelled or confirmed, sets the view up again.
    class SizeAnswer : public common::TSizeDialog {
    public:
        int result = QDialog::Rejected;
        double width = 0, height = 0;

    protected:
        // Replaces the modal loop: fills the two fields as a user would and returns the prepared
        // result at once, so no window waits for input. The fields are filled even for a cancelled
        // dialog, whose values must then be ignored.
        int ShowModal() override {
            WidthEdit->SetValue(width);
            HeightEdit->SetValue(height);
            return result;
        }
    } sizes;
    f.SetDialogs(nullptr, nullptr, &sizes, nullptr, nullptr);
    f.QuerItemClick();
    // An impossible value, so that the check after the cancelled dialog can tell a view set up
    // again from one left alone. Landscape is on by now, which turns the ratio round: 29.6 / 21.0,
    // about 1.41.
    f.PageAspect = 0;
    f.IndiItemClick();
    EXPECT_NEAR(f.PageAspect, 29.6 / 21.0, 1e-12);
    sizes.result = QDialog::Accepted;
    sizes.width = 30;
    sizes.height = 40;
    f.IndiItemClick();
    EXPECT_EQ(f.Blatt.PaperWidth, 30);
    // Still landscape, so the paper of 30 by 40 gives 40 / 30, about 1.33, while PaperWidth itself
    // stays 30: the sheet keeps the portrait sizes and only the view swaps them.
    EXPECT_NEAR(f.PageAspect, 40.0 / 30.0, 1e-12);
    // A paper of no size is not taken.
    sizes.width = 0;
    f.IndiItemClick();
    EXPECT_EQ(f.Blatt.PaperWidth, 30);
    // The box size goes to the standard size and nowhere else.
    sizes.width = 4;
    sizes.height = 6;
    // The same dialog object answers this command too, so only the command decides where 4 and 6
    // go; the paper width of 30 checked below shows that it was not touched.
    f.BoxsizeItemClick();
    EXPECT_EQ(f.Blatt.StdBoxSize.x, 4);
    EXPECT_EQ(f.Blatt.StdBoxSize.y, 6);
    EXPECT_EQ(f.Blatt.PaperWidth, 30);
}

TEST_F(Form, GridCommand) {
    TestForm& f = Open();
    class NumberAnswer : public TNummerEingabe {
    protected:
        int ShowModal() override {
            // Checked inside the answer because the command sets the texts before it shows the
            // dialog.
            EXPECT_EQ(windowTitle(), "EPS-Dateien drucken");
            EXPECT_EQ(Descriptor1->text(), "Raster in mm:");
            NumFeld1->setValue(40);  // kept within 1..25
            return QDialog::Accepted;
        }
    } numbers;
    f.SetDialogs(nullptr, nullptr, nullptr, &numbers, nullptr);
    f.RasterItemClick();
    EXPECT_EQ(f.GridWidth, 25);
    // The step has to follow the new width at once: 25 mm gives 250.
    EXPECT_EQ(f.GridStep, 250);
}

TEST_F(Form, FolderAndFilterDialogs) {
    TestForm& f = Open();
    const QString eps = home.path() + "/eps";
    QDir().mkpath(eps);
    // The current folder belongs to the whole process. It is put back at the end so that the tests
    // after this one start where they expect to.
    const QString saved = QDir::currentPath();
    class FolderAnswer : public common::TVerzDialog {
    public:
        QString chosen, caption;

    protected:
        // Notes the caption while the dialog is up, then picks the folder and confirms.
        int ShowModal() override {
            caption = windowTitle();
            SetDirectory(chosen);
            return QDialog::Accepted;
        }
    } folders;
    folders.chosen = eps;
    class FilterAnswer : public common::TFilterDialog {
    public:
        QString caption;

    protected:
        int ShowModal() override {
            caption = windowTitle();
            return QDialog::Rejected;
        }
    } filters;
    f.SetDialogs(&folders, &filters, nullptr, nullptr, nullptr);
    f.EpsPfadItemClick();
    EXPECT_EQ(folders.caption, "Verzeichnis mit EPS-Dateien");
    // WorkDir is a string of bytes, so the expected path is turned into the encoding of file names
    // before the two are compared.
    EXPECT_EQ(f.WorkDir, QFile::encodeName(eps).toStdString());
    f.FilterItemClick();
    EXPECT_EQ(filters.caption, "Dateitypen");
    EXPECT_EQ(f.Filter, "EPS-Dateien|*.eps");  // cancelled
    QDir::setCurrent(saved);
}

TEST_F(Form, InfoBox) {
    TestForm& f = Open();
    f.InfoClick();
    // Ends the test if there is no message, as the lines below index the first one.
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_EQ(answers.messages[0].caption, "Info");
    EXPECT_EQ(answers.messages[0].type, platform::MsgType::Information);
    // The version --version gives, and the maker line of the suite's other programs.
    EXPECT_EQ(answers.messages[0].text, "Collavo - Vers. 1.22\n© die Entwickler der Drucksuite");
}

// Two forms in turn: an unchanged sheet closes silently, a changed one asks first. The answer "No"
// closes the window without saving.
TEST_F(Form, ClosingAChangedSheetAsks) {
    TestForm& f = Open();
    EXPECT_TRUE(f.close());  // unchanged: no question
    EXPECT_TRUE(answers.messages.empty());

    TestForm& g = Open();
    AddBox(1, 1, 2, 2);
    // Set by hand, so that the question depends on this flag alone and not on how the box came
    // onto the sheet.
    g.Blatt.Modified = true;
    answers.messageAnswers = {platform::MsgResult::No};
    EXPECT_TRUE(g.close());
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_EQ(answers.messages[0].text, "Blatt speichern?");
    EXPECT_FALSE(answers.messages[0].topLeft.has_value());  // centred
}

TEST_F(Form, ClosingKeepsTheWindowWhenTheSaveDidNotHappen) {
    TestForm& f = Open();
    AddBox(1, 1, 2, 2);
    f.Blatt.Modified = true;
    // "yes", then the save dialog of an unnamed sheet is cancelled: the sheet would be lost.
    answers.messageAnswers = {platform::MsgResult::Yes};
    // The close is refused: a "yes" that did not lead to a saved file must not cost the user the
    // sheet.
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isVisible());
    // Exactly one request shows that the save dialog was really reached and that its cancelling
    // did not bring it up again.
    EXPECT_EQ(answers.fileRequests.size(), 1u);
}

}  // namespace
}  // namespace collavo::testing
