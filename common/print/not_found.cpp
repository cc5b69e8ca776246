/*
 * Builds the message for a missing file with its name in capitals. Names that are plain ASCII or
 * not UTF-8 go to UpperCaseDos; other UTF-8 names are converted here, where only ASCII and the
 * Latin letters led by 0xC3 change.
 */
#include "common/print/not_found.h"

#include "common/core/win_sub.h"

namespace common::print {

namespace {

// hasNonAscii is complete only when the result is true, as a bad sequence ends the scan.
bool IsUtf8(const std::string& s, bool& hasNonAscii) {
    hasNonAscii = false;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        const unsigned char c = *p;
        int follow = 0;
        if (c < 0x80) {
            ++p;
            continue;
        }
        hasNonAscii = true;
        if (c >= 0xC2 && c <= 0xDF) {
            follow = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            follow = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            follow = 3;
        } else {
            return false;
        }
        // The lead byte counts in end - p: with 2 bytes left, a two-byte character passes and a
        // three-byte one is refused.
        if (end - p <= follow) return false;
        for (int i = 1; i <= follow; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
        }
        p += follow + 1;
    }
    return true;
}

}  // namespace

std::string NotFoundMessage(const std::string& name) {
    return UpperCaseFileName(name) + " nicht gefunden!";
}

std::string UpperCaseFileName(const std::string& name) {
    bool nonAscii = false;
    if (!IsUtf8(name, nonAscii) || !nonAscii) return common::UpperCaseDos(name);
    std::string out;
    out.reserve(name.size() + 2);
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c >= 'a' && c <= 'z') {
            out += static_cast<char>(c - 'a' + 'A');
        } else if (c == 0xC3 && i + 1 < name.size()) {
            const auto d = static_cast<unsigned char>(name[i + 1]);
            ++i;
            if (d == 0x9F) {  // ß
                out += "SS";
            } else if (d == 0xBF) {  // ÿ
                // The capital Ÿ is U+0178, outside the 0xC3 range, so both bytes change.
                out += "\xC5\xB8";
            } else if (d >= 0xA0 && d <= 0xBE && d != 0xB7) {  // à..þ without ÷
                out += static_cast<char>(c);
                // Capitals lie 0x20 lower: ä is C3 A4 and becomes C3 84, Ä.
                out += static_cast<char>(d - 0x20);
            } else {
                out += static_cast<char>(c);
                out += static_cast<char>(d);
            }
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace common::print
