#include "vellumor/zoom.h"
#include "vellumor/eps_crop.h"
#include "vellumor/page_turn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellumor {
namespace {

TEST(Zoom, TextFormReadsBackAndRefusesTheRest) {
    struct Case {
        std::string text;
        std::optional<Zoom> zoom;
    };
    for (const Case& c : std::vector<Case>{
             {"fit-width", Zoom::FitWidth()},
             {" fit-page ", Zoom::FitPage()},
             {"125", Zoom::Fixed(125)},
             {"125%", Zoom::Fixed(125)},
             {"78.125 %", Zoom::Fixed(78.125)},
             {"1e9", Zoom::Fixed(kMaxPercent)},  // held inside the range
             {"3", Zoom::Fixed(kMinPercent)},
             {"", std::nullopt},
             {"0", std::nullopt},
             {"-50", std::nullopt},
             {"nan", std::nullopt},
             {"inf", std::nullopt},
             {"12,5", std::nullopt},
             {"fit", std::nullopt},
             {"Fit-Width", std::nullopt},
             {"100%%", std::nullopt},
         })
        EXPECT_EQ(ParseZoom(c.text), c.zoom) << c.text;
    // Every zoom the window makes comes back as itself, a resolution's zoom too.
    for (const Zoom& zoom :
         {Zoom::FitWidth(), Zoom::FitPage(), Zoom::Fixed(100), Zoom::Fixed(67),
          Zoom::AtResolution(50), Zoom::AtResolution(75), Zoom::AtResolution(600)})
        EXPECT_EQ(ParseZoom(ZoomText(zoom)), zoom) << ZoomText(zoom);
    EXPECT_EQ(ZoomText(Zoom::Fixed(150)), "150");
    EXPECT_EQ(ZoomText(Zoom::AtResolution(75)), "78.125");
}

TEST(Zoom, StepsInAndOut) {
    struct Case {
        double from, in, out;
    };
    for (const Case& c : std::vector<Case>{
             {100, 110, 90},
             {50, 67, 50},      // the smallest step stays
             {400, 400, 300},   // the largest too
             {625, 625, 400},   // 600 dpi 1:1 lies beyond the steps
             {10, 50, 10},      // a small fit goes up to the first step
             {78.125, 90, 75},  // 75 dpi shown 1:1 lies between steps
             {99.8, 110, 90},   // a fit a hair off a step counts as on it
             {104, 110, 100},
         }) {
        EXPECT_EQ(ZoomIn(c.from), c.in) << c.from;
        EXPECT_EQ(ZoomOut(c.from), c.out) << c.from;
    }
}

TEST(Zoom, FitsAndTheResolutionTheyRenderAt) {
    // A4 (595 x 842 pt) is 793.3 x 1122.7 logical pixels at 100 %.
    const ZoomView a4{595, 842, 793.33, 600};
    EXPECT_NEAR(ShownPercent(Zoom::FitWidth(), a4), 100, 0.01);
    EXPECT_NEAR(ShownPercent(Zoom::FitPage(), a4), 100 * 600 / 1122.67, 0.01);
    EXPECT_EQ(ShownPercent(Zoom::Fixed(250), a4), 250);
    // A landscape page in a tall room: the width decides the page fit.
    EXPECT_NEAR(ShownPercent(Zoom::FitPage(), ZoomView{842, 595, 561.33, 2000}), 50, 0.01);
    // No page or no room yet: 100 %; a huge or tiny box is held inside the range.
    EXPECT_EQ(ShownPercent(Zoom::FitPage(), ZoomView{0, 0, 800, 600}), 100);
    EXPECT_EQ(ShownPercent(Zoom::FitWidth(), ZoomView{595, 842, 0, 600}), 100);
    EXPECT_EQ(ShownPercent(Zoom::FitPage(), ZoomView{10, 5, 4000, 4000}), kMaxPercent);
    EXPECT_EQ(ShownPercent(Zoom::FitWidth(), ZoomView{100000, 5, 400, 400}), kMinPercent);

    struct Case {
        double percent, ratio;
        bool fit;
        int dpi;
    };
    for (const Case& c : std::vector<Case>{
             {100, 1, false, 96},
             {100, 2, false, 192},  // a dense screen: twice the pixels, the same size
             {100, 1.25, false, 120},
             {50, 1, false, 48},
             {400, 2, false, 768},
             {Zoom::AtResolution(50).percent, 1, false, 50},
             {Zoom::AtResolution(50).percent, 1, true, 50},  // a hair below 50 is 50
             {Zoom::AtResolution(600).percent, 2, false, 1200},
             {Zoom::AtResolution(600).percent, 3, false, kMaxRenderDpi},
             {99.9, 1, false, 96},
             {99.9, 1, true, 95},  // a fit never rounds up out of its room
             {0.1, 1, false, 1},
         })
        EXPECT_EQ(RenderDpi(c.percent, c.ratio, c.fit), c.dpi) << c.percent << " x " << c.ratio;
    EXPECT_EQ(ZoomCaption(Zoom::Fixed(78.125), 78.125), "78%");
    EXPECT_EQ(ZoomCaption(Zoom::FitWidth(), 83.4), "Width 83%");
    EXPECT_EQ(ZoomCaption(Zoom::FitPage(), 61.6), "Page 62%");
}

common::postscript::DocumentIndex Indexed(const std::string& text) {
    return common::postscript::IndexDocument(text);
}

TEST(PageTurn, LandscapePagesDrawnOnPortraitSheetsTurnOnce) {
    const std::string head = "%!PS-Adobe-3.0\n";
    struct Case {
        std::string comments;
        int width, height;
        int turns;
    };
    for (const Case& c : std::vector<Case>{
             {"%%Orientation: Landscape\n", 595, 842, 1},
             {"%%Orientation: Landscape\n", 842, 595, 0},  // set a landscape size itself
             {"%%Orientation: Portrait\n", 595, 842, 0},
             {"", 595, 842, 0},
             {"%%DocumentMedia: A4L 842 595 0 () ()\n", 595, 842, 1},
             {"%%DocumentMedia: A4 595 842 0 () ()\n", 595, 842, 0},
             // The page's own comment decides over the document's.
             {"%%Orientation: Landscape\n%%EndComments\n%%Page: 1 1\n%%PageOrientation: "
              "Portrait\n",
              595, 842, 0},
             {"%%Orientation: Portrait\n%%EndComments\n%%Page: 1 1\n%%PageOrientation: "
              "Landscape\n",
              595, 842, 1},
             // The page's media, named among the document's.
             {"%%DocumentMedia: A4 595 842 0 () ()\n%%+ A4L 842 595 0 () ()\n%%EndComments\n"
              "%%Page: 1 1\n%%PageMedia: A4L\n",
              595, 842, 1},
         })
        EXPECT_EQ(UprightTurns(Indexed(head + c.comments + "showpage\n"), 1, c.width, c.height),
                  c.turns)
            << c.comments;
    EXPECT_EQ(NormalTurns(-1), 3);
    EXPECT_EQ(NormalTurns(5), 1);
}

TEST(EpsCrop, LeadSetsThePageToTheBox) {
    EXPECT_EQ(EpsCropLead(Indexed("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 100 200 300 250\n")),
              "<< /PageSize [200 50] /BeginPage { pop -100 -200 translate } >> setpagedevice\n");
    // The finer box counts where there is one.
    EXPECT_EQ(EpsCropLead(Indexed("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 255 590 358 621\n"
                                  "%%HiResBoundingBox: 255.0 590.0 357.5 621.0\n")),
              "<< /PageSize [102.5 31] /BeginPage { pop -255 -590 translate } >> "
              "setpagedevice\n");
    for (const std::string text : {
             "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 100 100\n",           // no EPS
             "%!PS-Adobe-3.0 EPSF-3.0\n",                              // no box
             "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 10 10 10 50\n",  // no area
             "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 50 50 10 10\n",  // upside down
             "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: (atend)\n",      // never given
         })
        EXPECT_EQ(EpsCropLead(Indexed(text)), "") << text;
}

}  // namespace
}  // namespace vellumor
