// Which way up a page is shown: the quarter turns that make a landscape page upright, read
// from the document's comments and the shape of its picture, and the user's own turns.
// Standard C++ only.
#pragma once

#include "common/postscript/page_index.h"

namespace vellumor {

// Whether page `page` (1-based) is meant to be read wider than high: its
// "%%PageOrientation:" (else the document's "%%Orientation:") says Landscape, or its media
// ("%%PageMedia:", else the first "%%DocumentMedia:" entry) is wider than high.
bool LandscapePage(const common::postscript::DocumentIndex& index, int page);

// Clockwise quarter turns (0 or 1) that show page `page` upright, given its picture of
// `width` x `height` pixels. A landscape page whose picture came out taller than wide was
// drawn turned on a portrait sheet: enscript -r, groff -P-l and dvips draw with "90 rotate",
// the top of the text to the sheet's left, so one clockwise turn sets it upright. A picture
// already wider than high (the document set a landscape page size) is upright as it is.
int UprightTurns(const common::postscript::DocumentIndex& index, int page, int width, int height);

// The turns `quarterTurns` held to 0..3 (negative ones turn the other way).
constexpr int NormalTurns(int quarterTurns) {
    return ((quarterTurns % 4) + 4) % 4;
}

}  // namespace vellumor
