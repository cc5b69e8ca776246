#include "platform/desktop_look.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIcon>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QListView>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QStyle>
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

QLocale ProgramLocale(Language language) {
    const QLocale::Language wanted =
        language == Language::German ? QLocale::German : QLocale::English;
    const QLocale system = QLocale::system();
    if (system.language() == wanted) return system;
    return wanted == QLocale::German ? QLocale(QLocale::German, QLocale::Germany)
                                     : QLocale(QLocale::English, QLocale::UnitedStates);
}

bool UseQtLanguage(Language language) {
    // The MIME types' comments (the file dialogs' "Typ") come in the default locale's
    // language from the translations shared-mime-info carries.
    QLocale::setDefault(ProgramLocale(language));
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

QVariant LocalizedFileText(const QAbstractProxyModel& proxy, const QModelIndex& index, int role) {
    const auto* files = qobject_cast<const QFileSystemModel*>(proxy.sourceModel());
    if (role != Qt::DisplayRole || !files || (index.column() != 1 && index.column() != 3))
        return {};
    const QModelIndex source = proxy.mapToSource(index);
    if (index.column() == 1) {
        if (files->isDir(source)) return {};
        return QLocale().formattedDataSize(files->size(source));
    }
    const QDateTime when = files->lastModified(source);
    if (!when.isValid()) return {};
    return QLocale().toString(when, QLocale::ShortFormat);
}

namespace {

// Qt's file model formats sizes and dates in the system's locale; this one writes them in
// the default locale, the program's.
class LocalizedFileModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        const QVariant text = LocalizedFileText(*this, index, role);
        return text.isValid() ? text : QIdentityProxyModel::data(index, role);
    }
};

// Widens the side bar to its longest entry each time the dialog is shown (its entries are
// the desktop's places: "Computer", the home folder).
class SidebarFit : public QObject {
public:
    explicit SidebarFit(QFileDialog& dialog) : QObject(&dialog) { dialog.installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* sidebar = watched->findChild<QListView*>(QStringLiteral("sidebar"));
            if (sidebar && sidebar->model()) {
                const int wanted = sidebar->sizeHintForColumn(0) + 2 * sidebar->frameWidth() +
                                   sidebar->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
                if (sidebar->minimumWidth() < wanted) sidebar->setMinimumWidth(wanted);
            }
        }
        return false;
    }
};

}  // namespace

void LocalizeFileDialog(QFileDialog& dialog) {
    // Qt's own dialog only: a desktop's dialog has neither model nor side bar of Qt's.
    if (!dialog.findChild<QFileSystemModel*>()) return;
    dialog.setProxyModel(new LocalizedFileModel(&dialog));
    new SidebarFit(dialog);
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
