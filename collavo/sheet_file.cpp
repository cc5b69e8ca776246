#include "collavo/sheet_file.h"

#include "common/core/win_math.h"
#include "common/core/win_sub.h"
#include "platform/profile_file.h"

#include <charconv>
#include <cmath>

namespace collavo {

namespace {

const char* const kGlobal = "Global";

double ReadNumber(const platform::ProfileSnapshot& ini, const std::string& section,
                  const std::string& key, double def) {
    double x;
    return ParseSheetNumber(ini.ReadString(section, key, ""), x) ? x : def;
}

// An integer field of a box within its range; the default outside.
int ReadRanged(const platform::ProfileSnapshot& ini, const std::string& section,
               const std::string& key, int def, long long low, long long high) {
    const int v = ini.ReadInteger(section, key, def);
    return v >= low && v <= high ? v : def;
}

// The highest n of the sections "Frame" + n in the file: no box lies beyond it, however
// large "Count" says the sheet is.
int LastFrameNumber(const platform::ProfileSnapshot& ini) {
    int last = 0;
    for (const std::string& name : ini.SectionNames()) {
        if (name.size() <= 5 || name.compare(0, 5, "frame") != 0) continue;
        int n = 0;
        const char* first = name.data() + 5;
        const char* end = name.data() + name.size();
        const auto [ptr, ec] = std::from_chars(first, end, n);
        if (ec == std::errc() && ptr == end && n > last) last = n;
    }
    return last;
}

}  // namespace

std::string FrameSection(int number) {
    return "Frame" + common::IntToZeroText(number, 2);
}

std::string SheetNumber(double x, char decimalSeparator) {
    return common::FormatFixed(x, 6, 1, decimalSeparator);
}

bool ParseSheetNumber(const std::string& text, double& x) {
    std::string t = text;
    const std::size_t comma = t.find(',');
    if (comma != std::string::npos) {
        if (t.find(',', comma + 1) != std::string::npos || t.find('.') != std::string::npos)
            return false;
        t[comma] = '.';
    }
    const char* first = t.data();
    const char* end = t.data() + t.size();
    if (first < end && *first == '+') ++first;
    double v = 0;
    const auto [ptr, ec] = std::from_chars(first, end, v);
    if (ec != std::errc() || ptr != end || first == end || !std::isfinite(v)) return false;
    x = v;
    return true;
}

void SaveSheet(Sheet& sheet, const std::string& fileName, char decimalSeparator) {
    sheet.SheetFile = fileName;
    if (sheet.Boxes.empty()) {
        sheet.Modified = false;
        return;
    }
    platform::ProfileFile ini(fileName);
    platform::ProfileUpdate update(ini);
    auto number = [&](const std::string& section, const char* key, double x) {
        ini.WriteString(section, key, SheetNumber(x, decimalSeparator));
    };
    ini.WriteInteger(kGlobal, "Count", static_cast<int>(sheet.Boxes.size()));
    ini.WriteInteger(kGlobal, "Landscape", sheet.Landscape ? 1 : 0);
    number(kGlobal, "PaperHeight", sheet.PaperHeight);
    number(kGlobal, "PaperWidth", sheet.PaperWidth);
    int i = 0;
    for (const TEPSBox& box : sheet.Boxes) {
        const std::string section = FrameSection(++i);
        ini.EraseSection(section);
        ini.WriteString(section, "Name", box.Name);
        ini.WriteInteger(section, "BBox", box.BBox);
        number(section, "XOrigin", box.XOrigin);
        number(section, "YOrigin", box.YOrigin);
        number(section, "XSize", box.XSize);
        number(section, "YSize", box.YSize);
        if (box.IsText()) {
            ini.WriteInteger(section, "FontType", box.Font.FontType);
            ini.WriteInteger(section, "FontSize", box.Font.FontSize);
            ini.WriteInteger(section, "FontStyle", box.Font.FontStyle);
            ini.WriteInteger(section, "FontColor", static_cast<int>(box.Font.FontColor));
        }
    }
    update.Commit();
    sheet.Modified = false;
}

void LoadSheet(Sheet& sheet, const std::string& fileName, TextMeasure& measure) {
    sheet.SheetFile = fileName;
    sheet.Boxes.clear();
    const platform::ProfileFile file(fileName);
    const platform::ProfileSnapshot ini(file);
    int count = ini.ReadInteger(kGlobal, "Count", 0);
    sheet.Landscape = ini.ReadInteger(kGlobal, "Landscape", 0) != 0;
    sheet.PaperHeight = ReadNumber(ini, kGlobal, "PaperHeight", 29.6);
    sheet.PaperWidth = ReadNumber(ini, kGlobal, "PaperWidth", 21.0);
    const int last = LastFrameNumber(ini);
    if (count > last) count = last;
    const TPSFontRec& def = sheet.DefaultFont;
    for (int i = 1; i <= count; ++i) {
        const std::string section = FrameSection(i);
        const std::string name = ini.ReadString(section, "Name", "");
        if (name.empty()) continue;
        TEPSBox box = TEPSBox::Create(sheet.StdBoxSize);
        box.Name = name;
        // A kind outside 0..2 is an EPS box of the standard kind.
        box.BBox = static_cast<std::uint8_t>(ReadRanged(ini, section, "BBox", bkStandard, 0, 2));
        box.XOrigin = ReadNumber(ini, section, "XOrigin", 0);
        box.YOrigin = ReadNumber(ini, section, "YOrigin", 0);
        box.XSize = ReadNumber(ini, section, "XSize", box.XSize);
        box.YSize = ReadNumber(ini, section, "YSize", box.YSize);
        if (box.IsText()) {
            // Values the font table and the record cannot hold give the default font's.
            box.Font.FontType = static_cast<std::uint16_t>(
                ReadRanged(ini, section, "FontType", def.FontType, 0, 3));
            box.Font.FontSize = static_cast<std::uint16_t>(
                ReadRanged(ini, section, "FontSize", def.FontSize, 0, 65535));
            box.Font.FontStyle = static_cast<std::uint16_t>(
                ReadRanged(ini, section, "FontStyle", def.FontStyle, 0, 3));
            box.Font.FontColor = static_cast<std::uint32_t>(
                ini.ReadInteger(section, "FontColor", static_cast<int>(def.FontColor)));
            MeasureTextItem(box, measure);
        }
        sheet.Boxes.push_back(std::move(box));
    }
}

}  // namespace collavo
