// Where a spot of the page, in points from its top left corner, lies on the shown image: at
// its resolution, its device pixel ratio and turned by quarter turns.
#pragma once

namespace vellumor {

struct PixelRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

struct ShownPage {
    double dpi = 75;              // the resolution the image was rendered at
    double devicePixelRatio = 1;  // image pixels a logical pixel
    double widthPoints = 0;       // the page, unturned
    double heightPoints = 0;
    int rotation = 0;  // clockwise: 0, 90, 180 or 270 (others count as 0)
};

// The rectangle of points (left, top, right, bottom; y downwards) in the image's logical
// pixels, with (0, 0) at the top left corner of the image as shown.
PixelRect PageToImage(const ShownPage& page, double left, double top, double right, double bottom);

}  // namespace vellumor
