// The arithmetic of editing the sheet with the mouse: snapping to the grid and finding the
// box under a point. The handlers are members of TCollavoForm (sheet_editing.cpp).
#pragma once

#include "collavo/sheet.h"

#include <vector>

namespace collavo {

// `value` on the grid of `step` logical units, the division truncating toward zero (so the
// snap goes toward the page corner for positive values).
int SnapToGrid(int value, int step);

// The first box in list order that holds the point (x, y) in cm from the ruler origin,
// borders included; -1 for none. The lowest index wins where boxes overlap.
int HitBox(const std::vector<TEPSBox>& boxes, double x, double y);

}  // namespace collavo
