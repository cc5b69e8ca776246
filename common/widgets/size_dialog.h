// TSizeDialog: the modal dialog that edits the length and width of a sheet (or a box) in
// centimetres; the values go back only when the user confirms with OK.
#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;

namespace common {

class TFloatEdit;

// A sheet or box size in cm, width first.
struct TPaperSize {
    double Width = 0;
    double Height = 0;
};

class TSizeDialog : public QDialog {
    Q_OBJECT

public:
    explicit TSizeDialog(QWidget* parent = nullptr);

    bool Execute(const QString& caption, const QString& groupCaption, TPaperSize& size);
    void FormActivate();

    QGroupBox* GroupBox;
    QLabel* Label1;
    TFloatEdit* HeightEdit;
    QLabel* Label3;
    QLabel* Label2;
    TFloatEdit* WidthEdit;
    QLabel* Label4;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

protected:
    // Shows the dialog modally; tests answer it here instead.
    virtual int ShowModal() { return exec(); }
    void showEvent(QShowEvent* event) override;
};

}  // namespace common
