// The pictures of the composer's toolbar buttons, drawn here so that they look the same on
// every desktop.
#pragma once

#include <QIcon>

namespace collavo {

enum class ToolbarPicture {
    NewSheet,
    LoadSheet,
    SaveSheet,
    InsertEps,
    InsertText,
    Update,
    Portrait,
    Landscape,
    WholePage,
    ZoomIn,
    ZoomOut,
    Print,
    End
};

QIcon ToolbarIcon(ToolbarPicture picture);

}  // namespace collavo
