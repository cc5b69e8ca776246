// TKestawelForm: the launcher's one window. It asks for one file name (with history and, in
// filter mode, a file dialog with editable file types or a fixed default extension) and
// starts the target program with it; closing it saves the settings.
#pragma once

#include "kestawel/startup.h"

#include <QDialog>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

namespace common {
class TFilterDialog;
class THistoryCombo;
}  // namespace common

namespace kestawel {

// The usage text as a message box shows it: line by line as the table holds it, its columns
// kept, no line broken by the box.
QString UsageBoxHtml(const std::string& text);

class TKestawelForm : public QDialog {
    Q_OBJECT

public:
    // `launcher` is what was settled before the window (it must not be a stop).
    explicit TKestawelForm(const Launcher& launcher, QWidget* parent = nullptr);
    ~TKestawelForm() override;

    // The filter dialog the program creates after the form; not owned.
    void SetFilterDialog(common::TFilterDialog* dialog) { filterDialog_ = dialog; }
    // Starts the program without waiting for it; the default starts it detached, without a
    // shell. Raises platform::InOutError when it cannot be started.
    std::function<void(const std::vector<std::string>& argv)> Start;

    // Handlers.
    void KestawelFormCreate();
    void FormShow();
    void FormClose();
    void OKBtnClick();
    void CancelBtnClick();
    void BrowseBtnClick();
    void ErwBtnClick();
    void InfoBtnClick();

    QLabel* TextLabel;
    QFrame* TextBevel;
    common::THistoryCombo* TextEdit;
    QToolButton* BrowseBtn;
    QToolButton* InfoBtn;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* ErwBtn;
    // The command OK starts (program, options and file as they are passed), elided in the
    // middle when long; its tooltip holds it whole.
    QLabel* CommandLabel;
    // The Filter property of the file-open dialog, in the "|" form.
    QString OpenDialogFilter;

    // The fields settled before the window (see Launcher).
    std::string StartDir;
    std::string ProgFile;
    std::string ProgOptions;
    std::string DefExt;
    std::string LastFileName;
    std::string IniName;
    std::string SectName;
    bool FilterMode = false;
    int LangIndex = 1;

    // Every closing, however it came, ends here once.
    void done(int result) override;

    // The arguments OK would start the program with for the current text.
    std::vector<std::string> Command() const;
    // The bytes of the file name `text` stands for: the stored bytes of the last file or of a
    // history entry shown as `text`, else what was typed, in UTF-8.
    std::string FileNameBytes(const QString& text) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString Txt(int k) const;
    void ShowMessage(const QString& text, bool error);
    void ShowCommand();
    // Keeps the field to one line: of a pasted text only its first line is taken.
    void TextChanged(const QString& text);

    common::TFilterDialog* filterDialog_ = nullptr;
    std::string program_;  // ProgFile as it is started
    // Names picked in the file dialog that are no UTF-8: their bytes, by the text shown.
    std::map<QString, std::string> picked_;
    QString previousText_;
    bool shown_ = false;
    bool closed_ = false;
};

}  // namespace kestawel
