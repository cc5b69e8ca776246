#include "vellumor/log_text.h"

namespace vellumor {

std::vector<LogPiece> SplitLogText(std::string_view text) {
    std::vector<LogPiece> pieces;
    while (!text.empty()) {
        const std::size_t feed = text.find('\n');
        if (feed == std::string_view::npos) {
            pieces.push_back({std::string(text), false});
            break;
        }
        pieces.push_back({std::string(text.substr(0, feed)), true});
        text.remove_prefix(feed + 1);
    }
    return pieces;
}

void AppendLogLines(std::vector<std::string>& lines, std::string_view text) {
    for (const LogPiece& piece : SplitLogText(text)) {
        if (lines.empty()) lines.emplace_back();
        lines.back() += piece.text;
        if (piece.newLine) lines.emplace_back();
    }
}

QString LogString(std::string_view bytes) {
    // 0x80..0x9f of Windows-1252; the rest is Latin-1. Unassigned bytes keep their value.
    static const char16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString result;
    result.reserve(static_cast<qsizetype>(bytes.size()));
    for (unsigned char byte : bytes)
        result.append(byte >= 0x80 && byte < 0xa0 ? QChar(kHigh[byte - 0x80]) : QChar(byte));
    return result;
}

}  // namespace vellumor
