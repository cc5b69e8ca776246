/*
 * Checks how RenderSettings turn into interpreter arguments and bitmap headers. The parameterised
 * test takes a screen depth to its display format number, that number to a header, and the depth
 * once more through the argument list; the other test fixes the whole list and then varies
 * antialiasing, depth and resolution on one settings object, so its steps build on each other.
 */
#include "common/render/display_format.h"
#include "common/render/interpreter_args.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace common::render {
namespace {

// One row of expectations: the format number for a screen depth, then the header's bits per pixel
// and colour count, 0 where no colour table is expected.
struct FormatCase {
    int depth;
    unsigned number;
    int bitsPerPixel;
    unsigned colours;
};

class DisplayFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DisplayFormatTest, DepthChoosesFormatAndHeader) {
    const FormatCase c = GetParam();
    EXPECT_EQ(DisplayFormatArg(c.depth), c.number);

    const BitmapInfoHeader header = HeaderFromFormat(c.number, 620, 877);
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, 620);
    EXPECT_EQ(header.biHeight, 877);
    EXPECT_EQ(header.biPlanes, 1);
    EXPECT_EQ(header.biBitCount, c.bitsPerPixel);
    EXPECT_EQ(header.biCompression, 0u);
    EXPECT_EQ(header.biSizeImage, 0u);
    EXPECT_EQ(header.biXPelsPerMeter, 0);
    EXPECT_EQ(header.biYPelsPerMeter, 0);
    EXPECT_EQ(header.biClrUsed, c.colours);
    EXPECT_EQ(header.biClrImportant, c.colours);

    // The depth reaches the interpreter's argument list.
    RenderSettings settings;
    settings.screenDepth = c.depth;
    const std::vector<std::string> args = InterpreterArguments("gs", settings);
    EXPECT_EQ(args.at(2), "-dDisplayFormat=" + std::to_string(c.number));
}

// Depths and formats are not one to one: 15 shares the 24-bit format, 6 and 4 share the 4-bit one,
// and 2 falls to 1 bit.
INSTANTIATE_TEST_SUITE_P(
    Depths, DisplayFormatTest,
    ::testing::Values(FormatCase{32, 198788, 32, 0}, FormatCase{24, 198660, 24, 0},
                      FormatCase{16, 204801, 16, 0}, FormatCase{15, 198660, 24, 0},
                      FormatCase{8, 198657, 8, 96}, FormatCase{6, 197633, 4, 16},
                      FormatCase{4, 197633, 4, 16}, FormatCase{2, 196865, 1, 2},
                      FormatCase{1, 196865, 1, 2}));

TEST(InterpreterArguments, DisplayDeviceResolutionHandleAndSafeMode) {
    RenderSettings settings;
    settings.resolution = 150;
    const std::vector<std::string> args = InterpreterArguments("gs", settings);
    EXPECT_EQ(args,
              (std::vector<std::string>{"gs", "-sDEVICE=display", "-dDisplayFormat=198788", "-r150",
                                        "-sDisplayHandle=16#0", "-dSAFER", "-dNOPAUSE"}));
    // Antialiasing on a 32-bit screen: four times the resolution, reduced afterwards, and
    // none of the library's own; on a 16-bit screen the library's.
    settings.antialias = true;
    EXPECT_EQ(ReduceFactor(settings), 4);
    const std::vector<std::string> smooth = InterpreterArguments("gs", settings);
    EXPECT_EQ(smooth.at(3), "-r600");
    // Still seven arguments, the same count as without antialiasing, so no alpha-bits option was
    // added.
    EXPECT_EQ(smooth.size(), 7u);
    settings.screenDepth = 16;
    EXPECT_EQ(ReduceFactor(settings), 1);
    const std::vector<std::string> library = InterpreterArguments("gs", settings);
    EXPECT_EQ(std::vector<std::string>(library.begin() + 7, library.end()),
              (std::vector<std::string>{"-dTextAlphaBits=4", "-dGraphicsAlphaBits=4"}));
    // Antialiasing is still on here; above 150 dpi the factor drops from 4 to 2, so 600 dpi means
    // drawing at 1200.
    settings.screenDepth = 24;
    settings.resolution = 600;
    EXPECT_EQ(ReduceFactor(settings), 2);
}

}  // namespace
}  // namespace common::render
