// Button pictures drawn in code: one drawing on a square design grid, rendered sharp at the
// sizes buttons and toolbars ask for.
#pragma once

#include <QIcon>

#include <functional>

class QPainter;

namespace common {

// Renders `draw`, which paints on a grid of `gridSize` x `gridSize`, at 16, 24, 32 and 48
// pixels, antialiased on a transparent ground.
QIcon DrawnIcon(const std::function<void(QPainter&)>& draw, double gridSize);

}  // namespace common
