#include "platform/desktop_look.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIcon>
#include <QLibraryInfo>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <QWidget>

#include <cstdio>
#include <memory>

namespace platform {
namespace {

// Owned by the application object; a test may make a new one after the last has gone.
QPointer<QTranslator> g_translator;

// Polls until a window is visible (a program may show its first one from a queued call),
// then names every visible window and ends the program.
void StartCheck() {
    bool shown = false;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) continue;
        const bool icon = !window->windowIcon().pixmap(32, 32).isNull();
        std::printf("shown: icon=%s caption=%s\n", icon ? "yes" : "no",
                    window->windowTitle().toUtf8().constData());
        shown = true;
    }
    if (!shown) {
        QTimer::singleShot(20, qApp, StartCheck);
        return;
    }
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

}  // namespace

void SetUpDesktopLook(const QString& program, Language language) {
    SetProgramLanguage(language);
    UseQtLanguage(language);
    const QString resource = QStringLiteral(":/icons/%1.svg").arg(program);
    QApplication::setWindowIcon(QFile::exists(resource) ? QIcon(resource)
                                                        : QIcon::fromTheme(program));
    if (qEnvironmentVariableIsSet("SUITE_START_CHECK")) QTimer::singleShot(0, qApp, StartCheck);
}

bool UseQtLanguage(Language language) {
    delete g_translator;  // leaves the application's list of translators by itself
    if (language == Language::English) return true;  // Qt's own texts are English
    auto german = std::make_unique<QTranslator>(QCoreApplication::instance());
    // qt_de gathers the catalogues of Qt's modules (qtbase_de holds the dialogs' texts).
    if (!german->load(QStringLiteral("qt_de"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return false;
    }
    QCoreApplication::installTranslator(german.get());
    g_translator = german.release();
    return true;
}

void FitFileDialogColumns(QFileDialog& dialog) {
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!view || !model) return;  // a dialog of the desktop, which lays itself out
    QObject::connect(model, &QFileSystemModel::directoryLoaded, &dialog, [view, &dialog] {
        QHeaderView* header = view->header();
        for (int column = 0; column < header->count(); ++column)
            view->resizeColumnToContents(column);
        int missing = header->length() - view->viewport()->width();
        if (missing <= 0) return;
        if (const QScreen* screen = dialog.screen())
            missing =
                qMin(missing, screen->availableGeometry().width() - dialog.frameGeometry().width());
        if (missing > 0) dialog.resize(dialog.width() + missing, dialog.height());
    });
}

}  // namespace platform
