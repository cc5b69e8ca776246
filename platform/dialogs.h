// Every modal exchange with the user goes through one DialogAnswerer: the default shows the
// Qt dialogs, tests install one that answers from a script, batch runs one that prints.
#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <optional>

class QFileDialog;
class QWidget;

namespace platform {

enum class MsgType { Error, Warning, Information, Confirmation };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgResult { Ok, Cancel, Yes, No };

struct MessageRequest {
    QString caption;  // empty: the application's name
    QString text;
    MsgType type = MsgType::Error;
    MsgButtons buttons = MsgButtons::Ok;
    std::optional<QPoint> topLeft;  // none: centred on the screen
    QWidget* parent = nullptr;
};

struct InputRequest {
    QString caption;
    QString prompt;
    QString value;  // the starting answer
    QWidget* parent = nullptr;
};

struct FileRequest {
    QString title;
    QString directory;  // initial directory
    QString fileName;   // initial file name
    QString filter;     // in the suite's form: "desc|pattern|desc|pattern"
    QString defaultSuffix;
    bool multiple = false;  // open: several files may be chosen
    bool mustExist = true;  // open: path and file must exist
    QWidget* parent = nullptr;
};

struct FontRequest {
    QString caption;  // empty: "Schriftart"
    QFont font;       // the font in use; the dialog opens on the family it is drawn with
    int minSize = 0;  // the sizes offered, in points (0: from 6, to 72)
    int maxSize = 0;
    QWidget* parent = nullptr;
};

struct PrinterSetupRequest {
    QString caption;       // empty: "Druckereinrichtung"
    QStringList printers;  // to choose from
    QString printer;       // the one in use
    QString filePrinter;   // the printer that writes files into a folder, if any
    QString pdfDir;        // its folder
    int orientation = 1;   // 0 portrait, 1 landscape
    QWidget* parent = nullptr;
};

struct PrinterSetup {
    QString printer;
    int orientation = 1;
    QString pdfDir;  // the folder of the file printer (the request's unless it was chosen)
};

class DialogAnswerer {
public:
    virtual ~DialogAnswerer() = default;

    virtual MsgResult message(const MessageRequest& request) = 0;
    // The one-line input box; none when cancelled.
    virtual std::optional<QString> input(const InputRequest& request) = 0;
    // The open dialog: the chosen files in the dialog's order, empty when cancelled.
    virtual QStringList openFiles(const FileRequest& request) = 0;
    // The save dialog: none when cancelled.
    virtual std::optional<QString> saveFile(const FileRequest& request) = 0;
    // The font dialog: none when cancelled.
    virtual std::optional<QFont> font(const FontRequest& request) = 0;
    virtual std::optional<QColor> color(const QColor& initial, QWidget* parent) = 0;
    // The printer set-up: none when cancelled.
    virtual std::optional<PrinterSetup> printerSetup(const PrinterSetupRequest& request) = 0;
};

// The answerer in force; the Qt one unless another was installed.
DialogAnswerer& Dialogs();

// Installs `answerer` (not owned) until the guard is destroyed; for tests and batch runs.
class ScopedAnswerer {
public:
    explicit ScopedAnswerer(DialogAnswerer& answerer);
    ~ScopedAnswerer();
    ScopedAnswerer(const ScopedAnswerer&) = delete;
    ScopedAnswerer& operator=(const ScopedAnswerer&) = delete;

private:
    DialogAnswerer* previous_;
};

// Turns a filter of the form "desc|pattern|desc|pattern" (patterns joined by ';') into the
// name filters of a Qt file dialog: "desc (p1 p2)", with "*.*" as "*" (every file). The
// description is the program's own text and may hold patterns itself ("PostScript (*.ps)").
QStringList QtNameFilters(const QString& filter);

// Gives `dialog` the filters of `filter` so that it shows each description once, as the
// program wrote it, and lists the files of the translated patterns. Every file dialog of
// the suite gets its filters through here.
void SetNameFilters(QFileDialog& dialog, const QString& filter);

// The answerer of batch runs: messages go to stderr in the same words, questions are
// answered No or Cancel, no dialog is ever shown.
class StderrAnswerer : public DialogAnswerer {
public:
    MsgResult message(const MessageRequest& request) override;
    std::optional<QString> input(const InputRequest&) override { return std::nullopt; }
    QStringList openFiles(const FileRequest&) override { return {}; }
    std::optional<QString> saveFile(const FileRequest&) override { return std::nullopt; }
    std::optional<QFont> font(const FontRequest&) override { return std::nullopt; }
    std::optional<QColor> color(const QColor&, QWidget*) override { return std::nullopt; }
    std::optional<PrinterSetup> printerSetup(const PrinterSetupRequest&) override {
        return std::nullopt;
    }
};

}  // namespace platform
