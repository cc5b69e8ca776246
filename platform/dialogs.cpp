#include "platform/dialogs.h"

#include "platform/desktop_look.h"
#include "platform/dir_search.h"
#include "platform/font_dialog.h"
#include "platform/printer_setup_dialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QSortFilterProxyModel>

#include <algorithm>
#include <cstdio>

namespace platform {
namespace {

// The width `window` needs for its caption in the title bar.
int TitleWidth(const QWidget& window) {
    // The window manager draws the caption in a font of its own, often bold and larger,
    // beside an icon and three buttons: room for the caption a fifth wider than the
    // window's own font sets it, and for four squares of the title bar's height.
    QFont bold = window.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    return metrics.horizontalAdvance(window.windowTitle()) * 6 / 5 + 4 * (metrics.height() * 3 / 2);
}

class QtAnswerer : public DialogAnswerer {
public:
    MsgResult message(const MessageRequest& request) override {
        QMessageBox box(request.parent);
        box.setWindowTitle(request.caption.isEmpty() ? QApplication::applicationName()
                                                     : request.caption);
        box.setText(request.text);
        switch (request.type) {
            case MsgType::Error:
                box.setIcon(QMessageBox::Critical);
                break;
            case MsgType::Warning:
                box.setIcon(QMessageBox::Warning);
                break;
            case MsgType::Information:
                box.setIcon(QMessageBox::Information);
                break;
            case MsgType::Confirmation:
                box.setIcon(QMessageBox::Question);
                break;
        }
        switch (request.buttons) {
            case MsgButtons::Ok:
                box.setStandardButtons(QMessageBox::Ok);
                break;
            case MsgButtons::OkCancel:
                box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
                break;
            case MsgButtons::YesNo:
                box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
                break;
            case MsgButtons::YesNoCancel:
                box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
                break;
        }
        if (request.topLeft) {
            box.move(*request.topLeft);
        } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
            box.adjustSize();
            box.move(screen->availableGeometry().center() - box.rect().center());
        }
        switch (box.exec()) {
            case QMessageBox::Ok:
                return MsgResult::Ok;
            case QMessageBox::Yes:
                return MsgResult::Yes;
            case QMessageBox::No:
                return MsgResult::No;
            default:
                return MsgResult::Cancel;
        }
    }

    std::optional<QString> input(const InputRequest& request) override {
        QInputDialog dialog(request.parent);
        dialog.setInputMode(QInputDialog::TextInput);
        dialog.setWindowTitle(request.caption);
        dialog.setLabelText(request.prompt);
        dialog.setTextValue(request.value);
        // The dialog sizes itself to its field: the field gets the width the caption needs.
        if (auto* field = dialog.findChild<QLineEdit*>()) {
            const QMargins margins =
                dialog.layout() ? dialog.layout()->contentsMargins() : QMargins();
            field->setMinimumWidth(TitleWidth(dialog) - margins.left() - margins.right());
        }
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.textValue();
    }

    QStringList openFiles(const FileRequest& request) override {
        QFileDialog dialog(request.parent, request.title, request.directory);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        FitFileDialogColumns(dialog);
        dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles
                                            : (request.mustExist ? QFileDialog::ExistingFile
                                                                 : QFileDialog::AnyFile));
        SetNameFilters(dialog, request.filter);
        if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
        if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
        if (dialog.exec() != QDialog::Accepted) return {};
        return dialog.selectedFiles();
    }

    std::optional<QString> saveFile(const FileRequest& request) override {
        QFileDialog dialog(request.parent, request.title, request.directory);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        FitFileDialogColumns(dialog);
        SetNameFilters(dialog, request.filter);
        if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
        if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().front();
    }

    std::optional<QFont> font(const FontRequest& request) override {
        FontDialog dialog(request);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.ChosenFont();
    }

    std::optional<QColor> color(const QColor& initial, QWidget* parent) override {
        QColor chosen = QColorDialog::getColor(initial, parent);
        if (!chosen.isValid()) return std::nullopt;
        return chosen;
    }

    std::optional<PrinterSetup> printerSetup(const PrinterSetupRequest& request) override {
        PrinterSetupDialog dialog(request);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.Setup();
    }
};

DialogAnswerer* g_answerer = nullptr;

}  // namespace

DialogAnswerer& Dialogs() {
    static QtAnswerer qt;
    return g_answerer ? *g_answerer : qt;
}

ScopedAnswerer::ScopedAnswerer(DialogAnswerer& answerer) : previous_(g_answerer) {
    g_answerer = &answerer;
}

ScopedAnswerer::~ScopedAnswerer() {
    g_answerer = previous_;
}

namespace {

// The patterns of each entry of `filter`, as written.
QList<QStringList> FilterPatterns(const QString& filter) {
    QList<QStringList> result;
    const QStringList parts = filter.split('|');
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(';', Qt::SkipEmptyParts))
            patterns << p.trimmed();
        result << patterns;
    }
    return result;
}

// A mask that Qt's wildcards cannot say: one ending in a point ("*." the files without an
// extension), matched by the suite's own mask matching.
bool NeedsOwnMatching(const QString& pattern) {
    return pattern.endsWith('.');
}

// Lists, under an entry with such a mask, only the files one of the entry's masks names
// (folders always); the file system model below lets every file through for that entry.
class MaskFilterModel : public QSortFilterProxyModel {
public:
    MaskFilterModel(QFileDialog& dialog, QList<QStringList> patterns)
        : QSortFilterProxyModel(&dialog), dialog_(dialog), patterns_(std::move(patterns)) {
        // However the entry changes (the user, selectNameFilter), the list follows.
        if (auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
            connect(types, &QComboBox::currentIndexChanged, this, [this] { invalidateFilter(); });
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files) return true;
        const QModelIndex index = files->index(row, 0, parent);
        if (files->isDir(index)) return true;
        const auto* types = dialog_.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        const qsizetype entry = types ? types->currentIndex() : -1;
        if (entry < 0 || entry >= patterns_.size()) return true;
        const QStringList& patterns = patterns_[entry];
        if (std::none_of(patterns.begin(), patterns.end(), NeedsOwnMatching)) return true;
        const QString name = files->fileName(index);
        for (const QString& pattern : patterns) {
            if (pattern == QLatin1String("*.*")) return true;
            // Letter case does not count, as in the dialog's own matching.
            if (NeedsOwnMatching(pattern)
                    ? MatchesMask(name.toLower().toStdString(), pattern.toLower().toStdString())
                    : QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive)
                          .match(name)
                          .hasMatch())
                return true;
        }
        return false;
    }

private:
    QFileDialog& dialog_;
    QList<QStringList> patterns_;
};

}  // namespace

QStringList QtNameFilters(const QString& filter) {
    QStringList result;
    const QStringList parts = filter.split('|');
    const QList<QStringList> entries = FilterPatterns(filter);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QStringList patterns;
        for (const QString& pattern : entries[i]) {
            // "*.*" means every file, also the many without a point in their name; a mask of
            // the suite's own lets every file through, the dialog's model sorts them out.
            const bool all = pattern == QLatin1String("*.*") || NeedsOwnMatching(pattern);
            patterns << (all ? QStringLiteral("*") : pattern);
        }
        patterns.removeDuplicates();
        if (patterns.isEmpty()) patterns << QStringLiteral("*");
        result << parts[2 * i] + " (" + patterns.join(' ') + ")";
    }
    return result;
}

void SetNameFilters(QFileDialog& dialog, const QString& filter) {
    // The dialog matches the patterns of the last parentheses and, with the details hidden,
    // shows everything in front of them: exactly the program's description.
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setNameFilters(QtNameFilters(filter));
    QList<QStringList> patterns = FilterPatterns(filter);
    const bool own = std::any_of(patterns.begin(), patterns.end(), [](const QStringList& p) {
        return std::any_of(p.begin(), p.end(), NeedsOwnMatching);
    });
    if (!own) return;
    // Only the dialog of Qt's own takes a model in between.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setProxyModel(new MaskFilterModel(dialog, std::move(patterns)));
}

MsgResult StderrAnswerer::message(const MessageRequest& request) {
    const QByteArray text = request.text.toUtf8();
    std::fprintf(stderr, "%s\n", text.constData());
    std::fflush(stderr);
    switch (request.buttons) {
        case MsgButtons::Ok:
            return MsgResult::Ok;
        case MsgButtons::OkCancel:
            return MsgResult::Cancel;
        default:
            return MsgResult::No;
    }
}

}  // namespace platform
