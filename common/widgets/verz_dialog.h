// TVerzDialog: the small modal dialog in which the user picks a directory: mounted file
// systems, a directory list, the directories accepted before in this run, and buttons for the
// parent, a new and a home directory. While it is open the process's current directory
// follows the directory list.
#pragma once

#include <QDialog>

class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;

namespace common {

class TVerzDialog : public QDialog {
    Q_OBJECT

public:
    explicit TVerzDialog(QWidget* parent = nullptr);

    // Shows the dialog on `dir` (the current directory when empty or unreachable); true and
    // the chosen directory in `dir` when the user confirms. The current directory stays at
    // the chosen one after OK and goes back to where it was after cancel.
    bool Execute(const QString& caption, const QString& homeDir, QString& dir);
    // As Execute, first centred (left < 0) or placed at left, top and kept on the screen.
    bool ExecutePos(const QString& caption, const QString& homeDir, QString& dir, int left,
                    int top);

    // The directory of the list, without a final '/' except for the root.
    QString Directory() const { return directory_; }
    // Moves the list (and the current directory) to `dir`; false when it cannot go there.
    bool SetDirectory(const QString& dir);
    // Whether SelectedDir shows its drop-down button (only when it has entries).
    bool HasDropDown() const { return hasDropDown_; }

    // Handlers.
    void FormCreate();
    void VerzDlgShow();
    void DirectoryListBoxChange();
    void DriveComboBoxChange();
    void UpBtnClick();
    void NewBtnClick();
    void HomeBtnClick();
    void SelectedDirKeyDown();
    void SelectedDirChange();
    void SelectedDirExit();
    void OKBtnClick();
    void CancelBtnClick();

    QFrame* Bevel1;
    QLabel* Label1;
    QComboBox* DriveComboBox;
    QListWidget* DirectoryListBox;
    QLabel* Verzname;
    QLabel* VerzLabel;
    QToolButton* HomeBtn;
    QToolButton* UpBtn;
    QToolButton* NewBtn;
    QComboBox* SelectedDir;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    QString HomeDir;
    bool Typing = false;

protected:
    // Shows the dialog modally; tests answer it here instead.
    virtual int ShowModal() { return exec(); }
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillDrives();
    void FillDirectoryList();
    void ShowDrive();
    void SetSelectedText(const QString& text);
    void RemoveSelectedEntry(const QString& dir);
    void SetDropDown(bool on);
    QString DisplayText() const;

    QString directory_;
    bool hasDropDown_ = true;
};

}  // namespace common
