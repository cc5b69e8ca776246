// The preview measures a text item with the metric twins of the PostScript fonts, so that the
// width it shows and stores agrees with what the printer sets: checked against Ghostscript's
// "stringwidth" of the same string in the same font.
#include "collavo/tests/form_test_support.h"
#include "collavo/tests/test_support.h"

#include <cstdlib>
#include <string>

namespace collavo::testing {
namespace {

using TextWidth = FormTest;

// The width in points Ghostscript gives `text` (plain ASCII without parentheses or
// backslashes) in `font` at `size` points.
double GhostscriptWidth(const std::string& font, int size, const std::string& text) {
    const Ran run = Shell(std::string(GS_PROGRAM) + " -q -dNODISPLAY -dBATCH -dNOPAUSE -c '/" +
                          font + " findfont " + std::to_string(size) + " scalefont setfont (" +
                          text + ") stringwidth pop = quit'");
    EXPECT_EQ(run.status, 0) << run.output;
    return std::atof(run.output.c_str());
}

TEST_F(TextWidth, AgreesWithThePrinterWithinTwoPercent) {
    TestForm& f = Open();
    const std::string text = "Abb. 12: Messwerte (Mittel) WAVE fij";
    for (std::uint16_t type = 0; type < 4; ++type) {
        for (std::uint16_t style = 0; style < 4; ++style) {
            if (type == 3 && style > 0) break;  // Symbol has one face
            f.Blatt.DefaultFont = {type, 18, 0, style, 0};
            answers.inputs = {QString::fromStdString(text)};
            f.InsertTextItemClick();
            const TEPSBox& box = f.Blatt.Boxes.back();
            const std::string font = PSNameOf(box.Font);
            const double printed = GhostscriptWidth(font, 18, text) / 28.35;  // cm of the job
            ASSERT_GT(printed, 1.0) << font;
            EXPECT_NEAR(box.XSize / printed, 1.0, 0.02)
                << font << ": preview " << box.XSize << " cm, printer " << printed << " cm";
            EXPECT_NEAR(box.YSize, 18 / 72.0 * 2.54, 1e-6);
            PressKey(&f, Qt::Key_Escape);
        }
    }
}

}  // namespace
}  // namespace collavo::testing
