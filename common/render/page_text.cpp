#include "common/render/page_text.h"

#include "common/core/win1252.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace common::render {

namespace {

constexpr std::string_view kPageEnd = "</page>";

// The value of attribute `name` in the tag `tag` (between its quotes), or nothing.
std::string_view Attribute(std::string_view tag, std::string_view name) {
    std::size_t at = 0;
    while ((at = tag.find(name, at)) != std::string_view::npos) {
        const bool startsWord = at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\t');
        const std::size_t eq = at + name.size();
        if (startsWord && eq + 1 < tag.size() && tag[eq] == '=' && tag[eq + 1] == '"') {
            const std::size_t end = tag.find('"', eq + 2);
            if (end == std::string_view::npos) return {};
            return tag.substr(eq + 2, end - eq - 2);
        }
        at = eq;
    }
    return {};
}

bool Numbers(std::string_view text, double* values, int count) {
    const char* p = text.data();
    const char* end = p + text.size();
    for (int i = 0; i < count; ++i) {
        while (p < end && *p == ' ') ++p;
        // The device writes whole dots: read as integers, which is several times faster.
        long whole = 0;
        auto [stop, error] = std::from_chars(p, end, whole);
        if (error == std::errc() && (stop == end || *stop == ' ')) {
            values[i] = static_cast<double>(whole);
            p = stop;
            continue;
        }
        auto [stopped, failed] = std::from_chars(p, end, values[i]);
        if (failed != std::errc() || !std::isfinite(values[i])) return false;
        p = stopped;
    }
    return true;
}

void AppendChar(std::u32string& out, std::string_view bytes, std::size_t& i) {
    char32_t c = 0;
    const std::size_t length = DecodeUtf8(bytes, i, c);
    if (length == 0) {
        out.push_back(Win1252ToChar(static_cast<unsigned char>(bytes[i])));
        ++i;
    } else {
        out.push_back(c);
        i += length;
    }
}

// The characters of an attribute value: its entities resolved.
std::u32string Unescape(std::string_view text) {
    std::u32string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '&') {
            AppendChar(out, text, i);
            continue;
        }
        const std::size_t semicolon = text.find(';', i);
        const std::string_view name = semicolon == std::string_view::npos
                                          ? std::string_view()
                                          : text.substr(i + 1, semicolon - i - 1);
        char32_t c = 0;
        if (name == "lt") {
            c = '<';
        } else if (name == "gt") {
            c = '>';
        } else if (name == "amp") {
            c = '&';
        } else if (name == "quot") {
            c = '"';
        } else if (name == "apos") {
            c = '\'';
        } else if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            std::uint32_t value = 0;
            auto [stop, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
            const bool number =
                error == std::errc() && stop == digits.data() + digits.size() && !digits.empty();
            if (number && value == 0) {  // a glyph the font maps to no character
                i = semicolon + 1;
                continue;
            }
            if (number && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) c = value;
        }
        if (c == 0) {
            AppendChar(out, text, i);  // the "&" as it stands
            continue;
        }
        out.push_back(c);
        i = semicolon + 1;
    }
    return out;
}

struct Span {
    double size = 0;
};

// The character of one <char .../> tag: its baseline from x0 y0 to x1 y1 in device dots.
void AddChars(PageText& page, std::string_view tag, const Span& span, double scale) {
    double b[4];
    if (!Numbers(Attribute(tag, "bbox"), b, 4)) return;
    const std::string_view text = Attribute(tag, "c");
    // Most characters are one plain ASCII byte: no escapes to resolve.
    const std::u32string codes =
        text.size() == 1 && static_cast<unsigned char>(text[0]) < 0x80 && text[0] != '&'
            ? std::u32string(1, static_cast<char32_t>(text[0]))
            : Unescape(text);
    if (codes.empty()) return;
    const double x0 = b[0] * scale, y0 = b[1] * scale, x1 = b[2] * scale, y1 = b[3] * scale;
    const double size = span.size > 0 ? span.size : 10;
    // Along the baseline; the glyph's up is the baseline turned a quarter against the clock
    // (y downwards). A baseline of no length (the device gives none for turned text) is
    // taken as running to the right.
    double dx = x1 - x0, dy = y1 - y0;
    const double length = std::hypot(dx, dy);
    double ux = 0, uy = -1;
    if (length > 0) {
        ux = dy / length;
        uy = -dx / length;
    }
    // A ligature ("fi" as one glyph) shares its advance among its characters.
    const double n = static_cast<double>(codes.size());
    dx /= n;
    dy /= n;
    for (std::size_t k = 0; k < codes.size(); ++k) {
        const double sx = x0 + dx * static_cast<double>(k), sy = y0 + dy * static_cast<double>(k);
        const double ex = sx + dx, ey = sy + dy;
        const double xs[4] = {sx + ux * size * kAscent, ex + ux * size * kAscent,
                              sx - ux * size * kDescent, ex - ux * size * kDescent};
        const double ys[4] = {sy + uy * size * kAscent, ey + uy * size * kAscent,
                              sy - uy * size * kDescent, ey - uy * size * kDescent};
        PageChar c;
        c.code = codes[k];
        c.size = size;
        c.box.left = *std::min_element(xs, xs + 4);
        c.box.right = *std::max_element(xs, xs + 4);
        c.box.top = *std::min_element(ys, ys + 4);
        c.box.bottom = *std::max_element(ys, ys + 4);
        page.chars.push_back(c);
    }
}

}  // namespace

std::vector<PageText> ParsePageText(std::string_view output, int resolution) {
    std::vector<PageText> pages;
    const double scale = 72.0 / (resolution > 0 ? resolution : kTextResolution);
    bool inPage = false;
    PageText page;
    Span span;
    // About 40 bytes a character.
    const std::size_t expected = output.size() / 40;
    std::size_t at = 0;
    while ((at = output.find('<', at)) != std::string_view::npos) {
        const std::size_t close = output.find('>', at);
        if (close == std::string_view::npos) break;
        const std::string_view tag = output.substr(at + 1, close - at - 1);
        at = close + 1;
        auto is = [&tag](std::string_view name) {
            return tag.substr(0, name.size()) == name &&
                   (tag.size() == name.size() || tag[name.size()] == ' ' ||
                    tag[name.size()] == '/');
        };
        if (is("page")) {
            inPage = true;
            page = PageText{};
            page.chars.reserve(expected);
            span = Span{};
        } else if (is("/page")) {
            if (inPage) pages.push_back(std::move(page));
            inPage = false;
            page = PageText{};
        } else if (!inPage) {
            continue;
        } else if (is("span")) {
            span = Span{};
            double size = 0;
            if (Numbers(Attribute(tag, "size"), &size, 1) && size > 0 && size < 1e5)
                span.size = size;
        } else if (is("char")) {
            AddChars(page, tag, span, scale);
        }
    }
    return pages;
}

void PageTextSplitter::Feed(std::string_view bytes) {
    // The pages handed out go before the buffer grows: a whole document's text fed at once
    // is not moved once for each page.
    if (start_ > 0 && start_ >= buffer_.size() / 2) {
        buffer_.erase(0, start_);
        scanned_ -= start_;
        start_ = 0;
    }
    buffer_.append(bytes);
}

bool PageTextSplitter::Next(std::string& page) {
    const std::size_t end = buffer_.find(kPageEnd, scanned_);
    if (end == std::string::npos) {
        scanned_ = std::max(start_, buffer_.size() < kPageEnd.size()
                                        ? std::size_t{0}
                                        : buffer_.size() - kPageEnd.size() + 1);
        return false;
    }
    const std::size_t cut = end + kPageEnd.size();
    page.assign(buffer_, start_, cut - start_);
    start_ = scanned_ = cut;
    return true;
}

}  // namespace common::render
