#include "collavo/sheet_file.h"

#include "common/core/win1252.h"
#include "common/core/win_math.h"
#include "common/core/win_sub.h"
#include "common/print/output.h"
#include "platform/profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <unordered_set>
#include <vector>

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

double ClampPaper(double cm) {
    return std::clamp(cm, kMinPaperCm, kMaxPaperCm);
}

double ClampOrigin(double cm) {
    return std::clamp(cm, -kMaxPaperCm, kMaxPaperCm);
}

double ClampSize(double cm) {
    return std::clamp(cm, 0.0, kMaxPaperCm);
}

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

namespace {

// The rules of the settings-file object for lines, so that a sheet written in one go reads
// and looks as one written value by value: section and key names compared without case,
// blanks around them trimmed.
std::string Trimmed(const std::string& s) {
    const std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool HeaderName(const std::string& line, std::string& name) {
    const std::string t = Trimmed(line);
    if (t.empty() || t[0] != '[') return false;
    const std::size_t close = t.find(']');
    if (close == std::string::npos) return false;
    name = Lower(Trimmed(t.substr(1, close - 1)));
    return true;
}

bool LineKey(const std::string& line, std::string& key) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) return false;
    key = Trimmed(line.substr(0, eq));
    if (key.empty() || key[0] == ';' || key[0] == '[') return false;
    key = Lower(key);
    return true;
}

std::string ValueLine(const std::string& key, const std::string& value) {
    return key + "=" + value.substr(0, value.find_first_of("\r\n"));
}

void AppendSection(std::vector<std::string>& lines, const std::string& section) {
    if (!lines.empty() && !Trimmed(lines.back()).empty()) lines.emplace_back();
    lines.push_back("[" + section + "]");
}

// Writes one value as WriteString does: over the first line with that key in any section of
// that name, else behind the last non-blank line of the first such section, else in a new
// section at the end. One pass over the lines.
void WriteValue(std::vector<std::string>& lines, const std::string& section, const std::string& key,
                const std::string& value) {
    const std::string want = Lower(section), wantKey = Lower(key);
    std::string name, k;
    bool inside = false;
    std::size_t firstBegin = std::string::npos, firstEnd = std::string::npos;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (HeaderName(lines[i], name)) {
            if (inside && firstEnd == std::string::npos) firstEnd = i;
            inside = name == want;
            if (inside && firstBegin == std::string::npos) firstBegin = i + 1;
            continue;
        }
        if (inside && LineKey(lines[i], k) && k == wantKey) {
            lines[i] = ValueLine(key, value);
            return;
        }
    }
    if (firstBegin == std::string::npos) {
        AppendSection(lines, section);
        lines.push_back(ValueLine(key, value));
        return;
    }
    if (firstEnd == std::string::npos) firstEnd = lines.size();
    std::size_t pos = firstEnd;
    while (pos > firstBegin && Trimmed(lines[pos - 1]).empty()) --pos;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(pos), ValueLine(key, value));
}

// Removes every section whose lower-case name is in `names`, header and body.
void EraseSections(std::vector<std::string>& lines, const std::unordered_set<std::string>& names) {
    std::vector<std::string> kept;
    kept.reserve(lines.size());
    std::string name;
    bool erasing = false;
    for (std::string& line : lines) {
        if (HeaderName(line, name)) erasing = names.count(name) > 0;
        if (!erasing) kept.push_back(std::move(line));
    }
    lines = std::move(kept);
}

}  // namespace

std::string SheetFileProblem(const std::string& fileName, const std::string& shownName) {
    struct stat st;
    if (::stat(fileName.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR))
        return "Datei:" + shownName + " nicht gefunden!";
    const platform::ProfileFile file(fileName, platform::ProfileLinks::Follow, kMaxSheetFileSize);
    switch (file.Problem()) {
        case platform::ProfileProblem::None:
            break;
        case platform::ProfileProblem::TooLarge:
            return "Datei " + shownName + " ist zu groß für Blattdaten!";
        case platform::ProfileProblem::NotAFile:
            return "Datei " + shownName + " ist keine Datei!";
        case platform::ProfileProblem::CannotRead:
        case platform::ProfileProblem::Link: {
            // The system's reason, as opening it says.
            const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            const int code = fd < 0 ? errno : EIO;
            if (fd >= 0) ::close(fd);
            return "Datei " + shownName + " kann nicht gelesen werden: " +
                   common::print::SystemErrorText(code, platform::Language::German);
        }
    }
    if (st.st_size > 0 && !file.SectionExists(kGlobal)) return "Keine Blattdaten in " + shownName;
    return {};
}

void SaveSheet(Sheet& sheet, const std::string& fileName, char decimalSeparator) {
    sheet.SheetFile = fileName;
    if (sheet.Boxes.empty()) {
        sheet.Modified = false;
        return;
    }
    // The file is read once, changed in memory and written once, so that saving takes time in
    // proportion to the sheet, as the settings-file object would write it value by value: the
    // four values of "Global" in their places, the sections "Frame01" .. of the sheet erased and
    // written anew at the end, every other line kept.
    platform::ProfileFile ini(fileName, platform::ProfileLinks::Follow, kMaxSheetFileSize);
    std::vector<std::string> lines = ini.ReadLines();
    auto number = [&](double x) { return SheetNumber(x, decimalSeparator); };
    WriteValue(lines, kGlobal, "Count", std::to_string(sheet.Boxes.size()));
    WriteValue(lines, kGlobal, "Landscape", sheet.Landscape ? "1" : "0");
    WriteValue(lines, kGlobal, "PaperHeight", number(sheet.PaperHeight));
    WriteValue(lines, kGlobal, "PaperWidth", number(sheet.PaperWidth));
    std::unordered_set<std::string> frames;
    for (std::size_t i = 1; i <= sheet.Boxes.size(); ++i)
        frames.insert(Lower(FrameSection(static_cast<int>(i))));
    EraseSections(lines, frames);
    int i = 0;
    for (const TEPSBox& box : sheet.Boxes) {
        AppendSection(lines, FrameSection(++i));
        lines.push_back(ValueLine("Name", box.Name));
        lines.push_back(ValueLine("BBox", std::to_string(box.BBox)));
        lines.push_back(ValueLine("XOrigin", number(box.XOrigin)));
        lines.push_back(ValueLine("YOrigin", number(box.YOrigin)));
        lines.push_back(ValueLine("XSize", number(box.XSize)));
        lines.push_back(ValueLine("YSize", number(box.YSize)));
        if (box.IsText()) {
            lines.push_back(ValueLine("FontType", std::to_string(box.Font.FontType)));
            lines.push_back(ValueLine("FontSize", std::to_string(box.Font.FontSize)));
            lines.push_back(ValueLine("FontStyle", std::to_string(box.Font.FontStyle)));
            lines.push_back(
                ValueLine("FontColor", std::to_string(static_cast<int>(box.Font.FontColor))));
        }
    }
    ini.WriteLines(std::move(lines));
    sheet.Modified = false;
}

void LoadSheet(Sheet& sheet, const std::string& fileName, TextMeasure& measure) {
    sheet.SheetFile = fileName;
    sheet.Boxes.clear();
    const platform::ProfileFile file(fileName, platform::ProfileLinks::Follow, kMaxSheetFileSize);
    const platform::ProfileSnapshot ini(file);
    int count = ini.ReadInteger(kGlobal, "Count", 0);
    sheet.Landscape = ini.ReadInteger(kGlobal, "Landscape", 0) != 0;
    sheet.PaperHeight = ClampPaper(ReadNumber(ini, kGlobal, "PaperHeight", 29.6));
    sheet.PaperWidth = ClampPaper(ReadNumber(ini, kGlobal, "PaperWidth", 21.0));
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
        box.XOrigin = ClampOrigin(ReadNumber(ini, section, "XOrigin", 0));
        box.YOrigin = ClampOrigin(ReadNumber(ini, section, "YOrigin", 0));
        box.XSize = ClampSize(ReadNumber(ini, section, "XSize", box.XSize));
        box.YSize = ClampSize(ReadNumber(ini, section, "YSize", box.YSize));
        if (box.IsText()) {
            // The text as it was typed: sheets written by the older program hold Windows-1252;
            // an EPS box's name names a file of this system and stays as it is.
            if (!common::IsValidUtf8(box.Name)) box.Name = common::Win1252ToUtf8(box.Name);
            // Values the font table and the record cannot hold give the default font's.
            box.Font.FontType = static_cast<std::uint16_t>(
                ReadRanged(ini, section, "FontType", def.FontType, 0, 3));
            box.Font.FontSize = static_cast<std::uint16_t>(
                ReadRanged(ini, section, "FontSize", def.FontSize, 1, 65535));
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
