// Renders every shared dialog offscreen, saves it as a PNG for a person to look at, and
// checks that nothing in it is clipped or lies on something else.
#include "platform/testing/layout_check.h"

#include "common/widgets/rand_dialog.h"
#include "common/widgets/size_dialog.h"
#include "common/widgets/verz_dialog.h"

#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace common {
namespace {

void ExpectTidy(QWidget* window, const QString& name) {
    window->show();
    const QString png = testing_support::SaveGrab(window, name);
    for (const std::string& problem : testing_support::LayoutProblems(window))
        ADD_FAILURE() << problem << " (see " << png.toStdString() << ")";
    window->hide();
}

TEST(DialogLayout, SizeDialog) {
    TSizeDialog dialog;
    dialog.setWindowTitle("Postscript-Drucker");
    ExpectTidy(&dialog, "size_dialog");
}

TEST(DialogLayout, RandDialog) {
    TRandDialog dialog;
    ExpectTidy(&dialog, "rand_dialog");
}

TEST(DialogLayout, VerzDialog) {
    const QString saved = QDir::currentPath();
    QTemporaryDir root;
    for (const char* sub : {"Briefe", "Rechnungen", "Zeichnungen mit langem Namen"})
        QDir(root.path()).mkdir(sub);
    TVerzDialog dialog;
    dialog.setWindowTitle("Verzeichnis für PS-Dateien");
    dialog.HomeDir = root.path();
    dialog.SetDirectory(root.path());
    ExpectTidy(&dialog, "verz_dialog_first");
    dialog.SelectedDir->addItem(root.path());
    ExpectTidy(&dialog, "verz_dialog_with_history");
    QDir::setCurrent(saved);
}

}  // namespace
}  // namespace common
