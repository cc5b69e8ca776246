#include "vellumor/eps_crop.h"

#include <array>
#include <charconv>
#include <cmath>

namespace vellumor {

namespace {

// A number in PostScript's form: the C locale's digits, never an exponent.
std::string Number(double value) {
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed);
    return std::string(buffer.data(), result.ptr);
}

}  // namespace

std::string EpsCropLead(const common::postscript::DocumentIndex& index) {
    if (!index.eps) return {};
    const common::postscript::BoundingBox& box =
        index.hiResBoundingBox.valid ? index.hiResBoundingBox : index.boundingBox;
    const double width = box.urx - box.llx;
    const double height = box.ury - box.lly;
    if (!box.valid || !std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0)
        return {};
    // BeginPage runs after every showpage's initgraphics, so the move holds on each page.
    return "<< /PageSize [" + Number(width) + " " + Number(height) + "] /BeginPage { pop " +
           Number(-box.llx) + " " + Number(-box.lly) + " translate } >> setpagedevice\n";
}

}  // namespace vellumor
