// Renders every shared dialog offscreen, saves it as a PNG for a person to look at, and
// checks that nothing in it is clipped or lies on something else.
#include "platform/testing/layout_check.h"

#include "common/widgets/rand_dialog.h"
#include "common/widgets/size_dialog.h"
#include "common/widgets/verz_dialog.h"
#include "platform/form_scale.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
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

// A dialog of fixed size grows for a caption that the window manager would cut ("EPS-Date…
// drucken"), keeps its controls centred and tidy, and goes back for a short one.
TEST(DialogLayout, FixedDialogsMakeRoomForTheirCaption) {
    TSizeDialog dialog;
    const int own = dialog.width();
    const QPoint ok = dialog.OKBtn->pos();
    platform::SetFixedFormCaption(&dialog, "EPS-Dateien drucken");
    EXPECT_GE(dialog.width(), platform::CaptionWidth(dialog, "EPS-Dateien drucken"));
    EXPECT_GT(dialog.width(), own);
    EXPECT_EQ(dialog.OKBtn->x() - ok.x(), (dialog.width() - own) / 2);
    ExpectTidy(&dialog, "size_dialog_long_caption");
    platform::SetFixedFormCaption(&dialog, "Rand");
    EXPECT_EQ(dialog.width(), own);
    EXPECT_EQ(dialog.OKBtn->pos(), ok);
}

}  // namespace
}  // namespace common
