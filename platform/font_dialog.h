// The font dialog of the suite: the installed font families for Latin text, the sizes a
// program allows, and a sample. It opens on the family a font is really drawn with, so a
// family that is not installed shows as the one the system puts in for it.
#pragma once

#include "platform/dialogs.h"

#include <QDialog>
#include <QFont>

class QLabel;
class QListWidget;

namespace platform {

// The family `font` is drawn with: itself when installed, else the one the system's font
// matching puts in (on screen and on the printer alike).
QString ResolvedFamily(const QFont& font);

class FontDialog : public QDialog {
public:
    explicit FontDialog(const FontRequest& request);

    // The font chosen now: the family and size selected (the size of the request's font
    // when none is).
    QFont ChosenFont() const;

    QListWidget* FamilyList;
    QListWidget* SizeList;
    QLabel* Sample;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowSample();

    QFont font_;
};

}  // namespace platform
