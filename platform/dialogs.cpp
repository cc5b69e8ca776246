#include "platform/dialogs.h"

#include "platform/desktop_look.h"
#include "platform/font_dialog.h"
#include "platform/printer_setup_dialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QScreen>

#include <cstdio>

namespace platform {
namespace {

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
        bool ok = false;
        QString answer = QInputDialog::getText(request.parent, request.caption, request.prompt,
                                               QLineEdit::Normal, request.value, &ok);
        if (!ok) return std::nullopt;
        return answer;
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

QStringList QtNameFilters(const QString& filter) {
    QStringList result;
    const QStringList parts = filter.split('|');
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
            const QString pattern = p.trimmed();
            // "*.*" means every file, also the many without a point in their name.
            patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
        }
        if (patterns.isEmpty()) patterns << QStringLiteral("*");
        result << parts[i] + " (" + patterns.join(' ') + ")";
    }
    return result;
}

void SetNameFilters(QFileDialog& dialog, const QString& filter) {
    // The dialog matches the patterns of the last parentheses and, with the details hidden,
    // shows everything in front of them: exactly the program's description.
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setNameFilters(QtNameFilters(filter));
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
