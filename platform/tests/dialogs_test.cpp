// The file dialogs of every program: each filter shown once in the program's words, and
// "*.*" listing every file, also those without a point in their name.
#include "platform/dialogs.h"
#include "platform/testing/scratch_dir.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>

#include <gtest/gtest.h>

namespace platform {
namespace {

constexpr const char* kFilter = "PostScript (*.ps)|*.ps|All Files (*.*)|*.*";

TEST(QtNameFilters, TranslatesOncePointStarPointMeansEveryFile) {
    EXPECT_EQ(QtNameFilters(kFilter),
              (QStringList{"PostScript (*.ps) (*.ps)", "All Files (*.*) (*)"}));
    EXPECT_EQ(QtNameFilters("Postscript|*.ps;*.eps|alle|*.*"),
              (QStringList{"Postscript (*.ps *.eps)", "alle (*)"}));
    EXPECT_TRUE(QtNameFilters("").isEmpty());
    EXPECT_TRUE(QtNameFilters("lonely").isEmpty());
}

// The names the dialog's list shows under the selected filter. The folder is read and
// filtered in the background, so this waits (at most 20 s) until `expected` shows up.
std::string Listed(QFileDialog& dialog, const QStringList& expected) {
    auto* view = dialog.findChild<QAbstractItemView*>("listView");
    if (!view) return "<no list>";
    QStringList names;
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        names.clear();
        const QAbstractItemModel* shown = view->model();
        for (int row = 0; row < shown->rowCount(view->rootIndex()); ++row)
            names << shown->index(row, 0, view->rootIndex()).data().toString();
        names.sort();
    } while (names != expected && timer.elapsed() < 20000);
    return names.join(' ').toStdString();
}

TEST(SetNameFilters, ShowsTheProgramsTextsAndListsFilesWithoutAPoint) {
    testing::ScratchDir dir;
    dir.Write("doc.ps", "%!PS\n");
    dir.Write("noext", "%!PS\n");
    dir.Write("notes.txt", "x\n");
    const QString path = QString::fromStdString(dir.path().string());
    QFileDialog dialog(nullptr, "Open", path);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    SetNameFilters(dialog, kFilter);
    auto* combo = dialog.findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), "PostScript (*.ps)");
    EXPECT_EQ(combo->itemText(1), "All Files (*.*)");

    dialog.selectNameFilter(dialog.nameFilters().at(0));
    EXPECT_EQ(Listed(dialog, {"doc.ps"}), "doc.ps");
    dialog.selectNameFilter(dialog.nameFilters().at(1));
    EXPECT_EQ(Listed(dialog, {"doc.ps", "noext", "notes.txt"}), "doc.ps noext notes.txt");
}

// "*." lists the files without an extension, in an entry of its own or beside other masks.
TEST(SetNameFilters, PointAloneListsTheFilesWithoutAnExtension) {
    testing::ScratchDir dir;
    for (const char* name : {"noext", "Makefile", "a.txt", "b.ps"}) dir.Write(name, "x\n");
    QFileDialog dialog(nullptr, "Open", QString::fromStdString(dir.path().string()));
    SetNameFilters(dialog, "Vorgabe (*.)|*.|Texte|*.;*.TXT|alle|*.*");
    EXPECT_EQ(dialog.nameFilters(),
              (QStringList{"Vorgabe (*.) (*)", "Texte (* *.TXT)", "alle (*)"}));
    dialog.selectNameFilter(dialog.nameFilters().at(0));
    EXPECT_EQ(Listed(dialog, {"Makefile", "noext"}), "Makefile noext");
    dialog.selectNameFilter(dialog.nameFilters().at(1));
    EXPECT_EQ(Listed(dialog, {"Makefile", "a.txt", "noext"}), "Makefile a.txt noext");
    dialog.selectNameFilter(dialog.nameFilters().at(2));
    EXPECT_EQ(Listed(dialog, {"Makefile", "a.txt", "b.ps", "noext"}), "Makefile a.txt b.ps noext");
}

}  // namespace
}  // namespace platform
