// Stand-in for the sheet model's font record until the core arrives; removed then.
#pragma once
#include <cstdint>
namespace collavo {
struct TPSFontRec {
    std::uint16_t FontType = 1;
    std::uint16_t FontSize = 18;
    std::uint16_t Angle = 0;
    std::uint16_t FontStyle = 0;
    std::uint32_t FontColor = 0;
};
}  // namespace collavo
