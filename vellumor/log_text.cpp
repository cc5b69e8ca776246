/*
 * Breaks a stream's text into pieces for the log and turns its bytes into characters.
 */
#include "vellumor/log_text.h"

namespace vellumor {

std::vector<LogPiece> LogBreaker::Split(std::string_view text) {
    std::vector<LogPiece> pieces;
    if (afterReturn_ && !text.empty() && text.front() == '\n') text.remove_prefix(1);
    // An empty text keeps the flag, so a line feed arriving after it is still dropped.
    if (!text.empty()) afterReturn_ = false;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        if (end == std::string_view::npos) {
            pieces.push_back({std::string(text), false});
            break;
        }
        pieces.push_back({std::string(text.substr(0, end)), true});
        const bool cr = text[end] == '\r';
        text.remove_prefix(end + 1);
        if (cr && !text.empty() && text.front() == '\n') text.remove_prefix(1);
        // For "a\r" then "\nb", the flag set here makes the second call return just "b", with its
        // line left open.
        if (cr && text.empty()) afterReturn_ = true;
    }
    return pieces;
}

QString LogString(std::string_view bytes) {
    // 0x80..0x9f of Windows-1252; the rest is Latin-1. Unassigned bytes keep their value.
    static const char16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString result;
    result.reserve(static_cast<qsizetype>(bytes.size()));
    // The bytes are read as unsigned: where char is signed, 0x80 would be negative and miss the
    // table, whose entry 0 it takes.
    for (unsigned char byte : bytes)
        result.append(byte >= 0x80 && byte < 0xa0 ? QChar(kHigh[byte - 0x80]) : QChar(byte));
    return result;
}

}  // namespace vellumor
