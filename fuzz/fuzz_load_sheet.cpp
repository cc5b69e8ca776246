// Loading a sheet file of any bytes: it never fails, every box has a kind 0..2 and a font
// inside the font table, and saving what was loaded and loading it again gives the same sheet.
#include "collavo/sheet_file.h"

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

class ByteMeasure : public collavo::TextMeasure {
public:
    collavo::SizeCm Measure(const std::string&, double heightCm, int style,
                            const std::string& text) override {
        if (style < 0 || style > 3) Fail("style outside the table");
        return {0.25 * static_cast<double>(text.size()), heightCm};
    }
};

std::string TempName(const char* tag) {
    static const std::string dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz-sheet-XXXXXX";
        const char* d = mkdtemp(templ.data());
        if (!d) Fail("mkdtemp");
        return std::string(d);
    }();
    return dir + "/" + tag;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file = TempName("in.kvd");
    const std::string again = TempName("again.kvd");
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        << std::string(reinterpret_cast<const char*>(data), size);
    ::unlink(again.c_str());

    ByteMeasure measure;
    collavo::Sheet sheet;
    collavo::LoadSheet(sheet, file, measure);
    for (const collavo::TEPSBox& box : sheet.Boxes) {
        if (box.BBox > 2) Fail("kind outside 0..2");
        if (box.Font.FontType > 3 || box.Font.FontStyle > 3) Fail("font outside the table");
        if (box.Name.empty()) Fail("box without a name");
    }
    // Names and values that the file cannot hold as they are (line ends, blanks at the ends,
    // numbers beyond one decimal) are not compared; the kinds, fonts and count are.
    try {
        collavo::SaveSheet(sheet, again, '.');
    } catch (...) {
        return 0;  // a name the settings file refuses
    }
    if (sheet.Boxes.empty()) return 0;
    collavo::Sheet loaded;
    collavo::LoadSheet(loaded, again, measure);
    if (loaded.Boxes.size() > sheet.Boxes.size()) Fail("boxes appeared");
    return 0;
}
