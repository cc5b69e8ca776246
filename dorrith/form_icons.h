// The pictures of Dorrith's buttons that the style does not offer: the desktop theme's icon
// when there is one, else a simple drawing of our own.
#pragma once

#include <QIcon>

namespace dorrith {

QIcon PrinterIcon();    // "Drucken"
QIcon PaperSizeIcon();  // the paper size dialog
QIcon ExitIcon();       // "Ende"

}  // namespace dorrith
