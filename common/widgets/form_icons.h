// The pictures of the programs' buttons that the style does not offer: the desktop theme's icon
// when there is one, else a simple drawing of our own.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace common {

QIcon PrinterIcon();       // "Drucken"
QIcon PaperSizeIcon();     // the paper size dialog
QIcon ExitIcon();          // "Ende"
QIcon PrinterSetupIcon();  // the printer set-up dialog
QIcon FontIcon();          // the font dialog
QIcon TabIcon();           // the tab width
QIcon MarginsIcon();       // the margins dialog
QIcon FilterIcon();        // the file filter dialog
// A sheet upright or on its side, `size` pixels square.
QPixmap SheetPicture(bool landscape, int size);

}  // namespace common
