// Qt's own dialogs in the program's language, and file dialogs whose columns fit.
#include "platform/desktop_look.h"
#include "platform/dialogs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Looks a text up as Qt's own dialogs do. Without a translation, translate() returns the source
// text itself, which is what the English half of the test below relies on.
QString Tr(const char* context, const char* text) {
    return QCoreApplication::translate(context, text);
}

TEST(DesktopLook, QtTextsFollowTheChosenLanguage) {
    struct Case {
        const char* context;
        const char* text;
        const char* german;
    };
    // A message box button, the file dialog's own labels and a print dialog's title.
    const Case cases[] = {
        {"QPlatformTheme", "Cancel", "Abbrechen"},
        {"QFileDialog", "Look in:", "Suchen in:"},
        {"QFileDialog", "File &name:", "Datei&name:"},
        {"QPrintDialog", "Print", "Drucken"},
    };
    ASSERT_TRUE(platform::UseQtLanguage(platform::Language::German));
    ASSERT_TRUE(platform::UseQtLanguage(platform::Language::German));  // again: no stacking
    for (const Case& c : cases) EXPECT_EQ(Tr(c.context, c.text), QString::fromUtf8(c.german));
    // Had the second German call installed another translator, one would be left over now and
    // "Cancel" would still come back as "Abbrechen".
    ASSERT_TRUE(platform::UseQtLanguage(platform::Language::English));
    for (const Case& c : cases) EXPECT_EQ(Tr(c.context, c.text), QString::fromUtf8(c.text));
}

TEST(DesktopLook, FileDialogColumnsFitTheirContents) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A long name and a size that the default columns cut ("20....KiB").
    QFile file(dir.filePath(QStringLiteral("harbour-chart-of-the-northern-approach-1987.ps")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(20480, 'x'));
    file.close();

    QFileDialog dialog(nullptr, QStringLiteral("Open"), dir.path());
    // The searches for the model and the tree view below need Qt's own widgets, which a native
    // dialog would not provide.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    platform::FitFileDialogColumns(dialog);
    bool loaded = false;
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    // The model reads the folder in a thread of its own and reports through the event loop, so the
    // connection is made before any events are processed; otherwise the signal could be missed and
    // the wait would run its full 30 seconds.
    QObject::connect(model, &QFileSystemModel::directoryLoaded, [&loaded] { loaded = true; });
    dialog.show();
    QElapsedTimer waited;
    waited.start();
    while (!loaded && waited.elapsed() < 30000) QCoreApplication::processEvents();
    ASSERT_TRUE(loaded);
    // One more round handles what the loading itself has queued, so that the widths are measured
    // after the view has caught up.
    QCoreApplication::processEvents();

    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    // With no row in the list the width hints would say nothing about the long name.
    ASSERT_EQ(model->rowCount(view->rootIndex()), 1);
    for (int column = 0; column < view->header()->count(); ++column) {
        if (view->isColumnHidden(column)) continue;
        const QAbstractItemView* asView = view;  // the hint is public there
        EXPECT_GE(view->columnWidth(column), asView->sizeHintForColumn(column)) << column;
    }
    // The counterpart of the loop above: each visible column is at least as wide as its contents,
    // yet together they fit the view, so simply widening them all would not pass.
    EXPECT_LE(view->header()->length(), view->viewport()->width());
}

// The texts of the file dialog's list, as a user reads them: type, size and date in the
// program's language (the machine's locale is C), and a side bar that shows its entries whole.
TEST(DesktopLook, FileDialogsSpeakTheProgramsLanguage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("bild.eps")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 136 bytes stay below one KiB, so the size is shown with the word for bytes, which differs
    // between the languages by its capital letter.
    file.write(QByteArray(136, 'x'));
    file.flush();  // the write would set the time again
    // Day, month and hour have one digit each and the day differs from the month, so the expected
    // texts show both the order and the padding: 4 March is "04.03.26" in German and "3/4/26" in
    // English.
    file.setFileTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6)), QFileDevice::FileModificationTime);
    file.close();
    struct Case {
        platform::Language language;
        QStringList row;  // name, size, type, date
    };
    const Case cases[] = {
        {platform::Language::German, {"bild.eps", "136 Bytes", "EPS-Bild", "04.03.26 05:06"}},
        {platform::Language::English, {"bild.eps", "136 bytes", "EPS image", "3/4/26 5:06 AM"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.join(' ').toStdString());
        // The language is chosen before the dialog is built, and each case gets a fresh dialog, so
        // nothing localised for German can carry over into the English round.
        platform::UseQtLanguage(c.language);
        QFileDialog dialog(nullptr, QStringLiteral("Datei wählen"), dir.path());
        dialog.setViewMode(QFileDialog::Detail);
        platform::LocalizeFileDialog(dialog);
        bool loaded = false;
        auto* files = dialog.findChild<QFileSystemModel*>();
        ASSERT_NE(files, nullptr);
        QObject::connect(files, &QFileSystemModel::directoryLoaded, [&loaded] { loaded = true; });
        dialog.show();
        QElapsedTimer waited;
        waited.start();
        while (!loaded && waited.elapsed() < 30000) QCoreApplication::processEvents();
        ASSERT_TRUE(loaded);
        QCoreApplication::processEvents();
        auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(view, nullptr);
        // The rows are read through the view's own model, because the root index belongs to that
        // one and would not be valid in another.
        const QAbstractItemModel* shown = view->model();
        ASSERT_EQ(shown->rowCount(view->rootIndex()), 1);
        QStringList row;
        // The four columns come in the order of the expected row: name, size, type, date.
        for (int column = 0; column < 4; ++column)
            row << shown->index(0, column, view->rootIndex()).data().toString();
        EXPECT_EQ(row.join(" | ").toStdString(), c.row.join(" | ").toStdString());

        auto* sidebar = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
        ASSERT_NE(sidebar, nullptr);
        const QAbstractItemView* asView = sidebar;
        // The viewport is the area left for the entries inside the frame, so an entry as wide as
        // its hint is not cut off.
        EXPECT_GE(sidebar->viewport()->width(), asView->sizeHintForColumn(0));
    }
    // The language belongs to the whole application and outlives the dialogs; English is put back
    // for the tests that follow.
    platform::UseQtLanguage(platform::Language::English);
}

// A filter with a mask of the suite's own ("*.", the files without an extension) puts a model
// of its own between the dialog and the files: it shows sizes and dates the same way.
TEST(DesktopLook, FileDialogsWithTheirOwnMasksSpeakTheProgramsLanguage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("liesmich")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(136, 'x'));
    file.flush();
    // As the bytes are already flushed, closing the file has nothing left to write that would
    // replace this time.
    file.setFileTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6)), QFileDevice::FileModificationTime);
    file.close();
    platform::UseQtLanguage(platform::Language::German);
    QFileDialog dialog(nullptr, QStringLiteral("Datei wählen"), dir.path());
    dialog.setViewMode(QFileDialog::Detail);
    platform::LocalizeFileDialog(dialog);
    // The filters are set after the dialog was localised, so the test covers a model that is put
    // in between later. "liesmich" has no extension and therefore matches the first mask.
    platform::SetNameFilters(dialog, QStringLiteral("Vorgabe (*.)|*.|alle|*.*"));
    bool loaded = false;
    auto* files = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(files, nullptr);
    QObject::connect(files, &QFileSystemModel::directoryLoaded, [&loaded] { loaded = true; });
    dialog.show();
    QElapsedTimer waited;
    waited.start();
    while (!loaded && waited.elapsed() < 30000) QCoreApplication::processEvents();
    ASSERT_TRUE(loaded);
    QCoreApplication::processEvents();
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    // With a model in between, the view's model is no longer the file model found above, and only
    // the view's shows what a user reads.
    const QAbstractItemModel* shown = view->model();
    ASSERT_EQ(shown->rowCount(view->rootIndex()), 1);
    // Column 1 is the size and column 3 the date; the name and the type are not compared here.
    EXPECT_EQ(shown->index(0, 1, view->rootIndex()).data().toString(), "136 Bytes");
    EXPECT_EQ(shown->index(0, 3, view->rootIndex()).data().toString(), "04.03.26 05:06");
    platform::UseQtLanguage(platform::Language::English);
}

}  // namespace
