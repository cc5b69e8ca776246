#include "vellumor/page_mapping.h"

#include <algorithm>

namespace vellumor {

PixelRect PageToImage(const ShownPage& page, double left, double top, double right, double bottom) {
    const double dpr = page.devicePixelRatio > 0 ? page.devicePixelRatio : 1;
    const double scale = page.dpi / 72.0 / dpr;
    const double w = page.widthPoints, h = page.heightPoints;
    // Each corner turned with the page: a quarter turn clockwise takes the left edge to the
    // top and the page's height becomes the image's width.
    auto turn = [&](double x, double y, double& tx, double& ty) {
        switch (page.rotation) {
            case 90:
                tx = h - y;
                ty = x;
                break;
            case 180:
                tx = w - x;
                ty = h - y;
                break;
            case 270:
                tx = y;
                ty = w - x;
                break;
            default:
                tx = x;
                ty = y;
        }
    };
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    turn(left, top, x0, y0);
    turn(right, bottom, x1, y1);
    PixelRect rect;
    rect.x = std::min(x0, x1) * scale;
    rect.y = std::min(y0, y1) * scale;
    rect.width = (std::max(x0, x1) - std::min(x0, x1)) * scale;
    rect.height = (std::max(y0, y1) - std::min(y0, y1)) * scale;
    return rect;
}

}  // namespace vellumor
