// TFilterDialog: the modal dialog in which the user edits the file types a file-open dialog
// offers, as a table of descriptions and patterns that can be reordered, inserted, replaced
// and deleted. It takes and returns the list in the file dialogs' "|" form.
#pragma once

#include "platform/language.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace common {

class TFilterDialog : public QDialog {
    Q_OBJECT

public:
    explicit TFilterDialog(QWidget* parent = nullptr);

    // The language of the dialog's own texts (labels, header, buttons and their hints);
    // German unless set. The caption is the caller's.
    void SetLanguage(platform::Language language);
    platform::Language Language() const { return language_; }

    // Shows the dialog on `filter` under `caption` ("Filter Dialog" when empty). True after
    // OK, and only then is `filter` replaced by the edited list.
    bool Execute(const QString& caption, QString& filter);

    // The grid as the user sees it: row 0 is the header, entries are rows 1..EntryCount;
    // column 0 the description, column 1 the pattern.
    static constexpr int kRowCount = 15;
    QString Cell(int col, int row) const;
    // The selected row (1 when the table is empty).
    int Row() const { return row_; }
    // Selects `row` as a click does; false when the row cannot be selected.
    bool SelectRow(int row);
    // The list the table stands for now (what OK hands back).
    QString FilterText() const;

    // Handlers.
    void UpBtnClick();
    void DownBtnClick();
    void DeleteBtnClick();
    void InsertBtnClick();
    void ReplBtnClick();
    bool FilterListeSelectCell(int col, int row);
    // Key handlers of the edit fields; true when the key was used up.
    bool FilterNameEditKeyDown(int key);
    bool FilterEditKeyDown(int key);

    QTableWidget* FilterListe;
    QToolButton* UpBtn;
    QToolButton* DownBtn;
    QToolButton* DeleteBtn;
    QToolButton* InsertBtn;
    QToolButton* ReplBtn;
    QLabel* Label2;
    QLabel* Label3;
    QLineEdit* FilterNameEdit;
    QLineEdit* FilterEdit;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    int EntryCount = 0;

protected:
    // Shows the dialog modally; tests answer it here instead.
    virtual int ShowModal() { return exec(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetCell(int col, int row, const QString& text);
    void SwapRows(int a, int b);
    void CopyRow(int from, int to);
    void ClearRow(int row);
    void StoreEdits(int row);
    void ShowRow(int row);
    // Moves the selection without asking FilterListeSelectCell.
    void SetRow(int row);

    int row_ = 1;
    bool settingRow_ = false;
    platform::Language language_ = platform::Language::German;
};

}  // namespace common
