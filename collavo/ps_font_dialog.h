// TPSFontDialog: the modal dialog that edits the font of a text item (or the default font
// of new ones): one of the four PostScript font families, bold, italic, size and colour.
#pragma once

#include "collavo/sheet.h"

#include <QDialog>
#include <QPixmap>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

namespace common {
class TRadioGroup;
}

namespace collavo {

class TPSFontDialog : public QDialog {
    Q_OBJECT

public:
    explicit TPSFontDialog(QWidget* parent = nullptr);

    // Edits `font` in the dialog; true and the edited record on OK, else `font` stays.
    bool Execute(TPSFontRec& font);

    void FormCreate();
    void SizeCBChange();
    void ColorBtnClick();

    // The record as the dialog holds it now.
    const TPSFontRec& Edited() const { return font_; }
    const QPixmap& Swatch() const { return swatch_; }

    common::TRadioGroup* FontRG;
    QWidget* Panel1;
    QCheckBox* BoldCB;
    QCheckBox* ItalCB;
    QLabel* Label1;
    QComboBox* SizeCB;
    QLabel* Label2;
    QLabel* Label3;
    QToolButton* ColorBtn;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

protected:
    // Shows the dialog modally; tests answer it here instead.
    virtual int ShowModal() { return exec(); }

private:
    void DrawSwatch();

    TPSFontRec font_;
    QPixmap swatch_;
};

}  // namespace collavo
