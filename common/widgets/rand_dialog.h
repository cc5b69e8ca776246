// TRandDialog: the modal dialog that edits the four print margins and the paper feed in
// centimetres; the values go back only when the user confirms with OK.
#pragma once

#include <QDialog>

#include <array>

class QGroupBox;
class QLabel;
class QPushButton;

namespace common {

class TFloatEdit;

// Print margins in cm, in the order left, top, right, bottom.
using TMargins = std::array<double, 4>;

class TRandDialog : public QDialog {
    Q_OBJECT

public:
    explicit TRandDialog(QWidget* parent = nullptr);

    // An empty caption keeps the caption of the previous call.
    bool Execute(const QString& caption, TMargins& margins, double& feed);
    void FormActivate();

    QGroupBox* GroupBox1;
    TFloatEdit* ObenEdit;
    TFloatEdit* UntenEdit;
    TFloatEdit* LinksEdit;
    TFloatEdit* RechtsEdit;
    TFloatEdit* EinzugEdit;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

protected:
    // Shows the dialog modally; tests answer it here instead.
    virtual int ShowModal() { return exec(); }
    void showEvent(QShowEvent* event) override;
};

}  // namespace common
