#include "lettrun/page_layout.h"

#include "common/core/win_sub.h"

#include <algorithm>

namespace lettrun {

namespace {

constexpr unsigned char kFormFeed = 12;

bool IsSeparator(char c) {
    return c == ' ' || c == '\r' || c == '\n';
}

int Round(double x) {
    return static_cast<int>(common::RoundHalfEven(x));
}

// The end of the token that NextWord cuts from `pos`.
std::size_t TokenEnd(std::string_view s, std::size_t pos) {
    while (pos < s.size() && !IsSeparator(s[pos])) ++pos;
    while (pos < s.size() && IsSeparator(s[pos])) ++pos;
    return pos;
}

std::string_view TrimBlanks(std::string_view s) {
    const std::size_t e = s.find_last_not_of(' ');
    return e == std::string_view::npos ? std::string_view() : s.substr(0, e + 1);
}

// The state of one PrintTextFile call.
class TextPrinter {
public:
    TextPrinter(const LayoutOptions& options, PageCanvas& canvas)
        : o_(options),
          canvas_(canvas),
          g_(ComputeGeometry(options)),
          code_(options.charset == kCharsetUtf8 ? TextCode::Utf8 : TextCode::Windows1252) {
        canvas_.SetFontHeight(g_.fontHeight);
        maxChar_ = std::max(1, canvas_.MaxCharWidth());
        y_ = g_.top;
    }

    void Line(std::string_view line, bool endedByFormFeed) {
        formFeedDue_ = endedByFormFeed;
        if (!Exceeds(line, g_.width) || line.find_first_not_of(" \r\n") == std::string::npos) {
            Draw({}, line);
            return;
        }
        // Break at blanks. The indent is drawn in front of every piece and counts towards its
        // width, so the pieces stay inside the margins; an indent that leaves less than half
        // the text width is not repeated but broken like the rest of the line.
        std::string_view indent = line.substr(0, line.find_first_not_of(' '));
        std::string_view rest = line.substr(indent.size());
        int avail = g_.width;
        if (!indent.empty()) {
            avail = g_.width - canvas_.TextWidth(indent, code_);
            if (avail < g_.width / 2) {
                indent = {};
                rest = line;
                avail = g_.width;
            }
        }
        while (Exceeds(rest, avail)) {
            std::size_t start = 0, pos = 0;
            for (;;) {
                start = pos;
                pos = TokenEnd(rest, pos);
                if (pos == start || Exceeds(rest.substr(0, pos), avail)) break;
            }
            if (start == 0) {
                // The first word with its gap is already too wide on its own.
                std::size_t wordEnd = 0;
                while (wordEnd < pos && !IsSeparator(rest[wordEnd])) ++wordEnd;
                if (!Exceeds(rest.substr(0, wordEnd), avail)) {
                    if (pos == rest.size()) break;  // only blanks behind it: the last piece
                    start = pos;
                } else {
                    start = LastFittingEnd(rest.substr(0, wordEnd), avail);
                }
            }
            Draw(indent, TrimBlanks(rest.substr(0, start)));
            rest = rest.substr(start);
        }
        Draw(indent, rest);
    }

    // An empty file still gets its page with its head.
    void Finish() {
        if (lines_ == 0) NextLine();
    }

    PrintStats Stats() const { return {page_, lines_}; }

private:
    // The page check before every line: a new page when the line would start below the
    // bottom limit or is the first piece of a line ended by a form feed; then the head.
    void NextLine() {
        if (y_ > g_.bottom || formFeedDue_) {
            formFeedDue_ = false;
            canvas_.NewPage();
            ++page_;
            y_ = g_.top;
            headDue_ = true;
        }
        if (!headDue_) return;
        headDue_ = false;
        const int x0 = g_.x0, w = g_.width;
        if (o_.layout == 2) {
            canvas_.DrawText(x0 + w / 2, y_, "-" + std::to_string(page_) + "-", TextCode::Utf8,
                             Align::Center);
        } else if (o_.layout == 1) {
            canvas_.DrawText(x0, y_, "***   " + common::ShortenPath(o_.name, 50) + " - " + o_.date,
                             TextCode::Utf8, Align::Left);
            canvas_.DrawText(x0 + w, y_, "Seite " + std::to_string(page_) + "   ***",
                             TextCode::Utf8, Align::Right);
            const int ly = y_ + g_.lineAdvance + 2;
            canvas_.DrawLine(x0, ly, x0 + w, ly);
        }
        y_ += g_.headAdvance;
    }

    void Draw(std::string_view indent, std::string_view text) {
        NextLine();
        if (indent.empty()) {
            canvas_.DrawText(g_.x0, y_, text, code_, Align::Left);
        } else {
            piece_.assign(indent);
            piece_.append(text);
            canvas_.DrawText(g_.x0, y_, piece_, code_, Align::Left);
        }
        y_ += g_.lineAdvance;
        ++lines_;
    }

    // Whether `s` is wider than `avail`. Short texts are settled by the widest character;
    // long ones by a prefix first, so a line of 100,000 characters is not measured whole for
    // every piece cut from it.
    bool Exceeds(std::string_view s, int avail) {
        if (s.empty()) return false;
        if (code_ == TextCode::Windows1252 || IsAscii(s)) {
            if (static_cast<long long>(s.size()) * maxChar_ <= avail) return false;
        }
        std::size_t n = 256;
        while (n < s.size()) {
            std::size_t cut = n;
            while (cut < s.size() && code_ == TextCode::Utf8 &&
                   (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80)
                ++cut;
            if (canvas_.TextWidth(s.substr(0, cut), code_) > avail) return true;
            n *= 4;
        }
        return canvas_.TextWidth(s, code_) > avail;
    }

    // The end of the longest run of whole characters from the start of `word` that fits into
    // `avail`; at least one character, so every piece makes progress.
    std::size_t LastFittingEnd(std::string_view word, int avail) {
        std::size_t lo = CharEnd(word, 0, code_);  // fits, or is drawn alone all the same
        std::size_t hi = word.size();              // known not to fit
        // Grow a bound first: the fitting piece is short even when the word is not.
        std::size_t probe = lo;
        while (probe < hi) {
            std::size_t next = std::min(hi, probe * 2);
            next = AlignToChar(word, next);
            if (next >= hi) break;
            if (Exceeds(word.substr(0, next), avail)) {
                hi = next;
                break;
            }
            lo = next;
            probe = next;
        }
        while (true) {
            std::size_t mid = AlignToChar(word, lo + (hi - lo) / 2);
            if (mid <= lo) mid = CharEnd(word, lo, code_);
            if (mid >= hi) break;
            if (Exceeds(word.substr(0, mid), avail))
                hi = mid;
            else
                lo = mid;
        }
        return lo;
    }

    // The first character boundary at or after `i`: past the end of a valid UTF-8 sequence
    // that `i` lies inside (its lead byte is at most three bytes back).
    std::size_t AlignToChar(std::string_view s, std::size_t i) const {
        if (code_ != TextCode::Utf8 || i >= s.size()) return i;
        for (std::size_t back = 1; back <= 3 && back <= i; ++back) {
            const std::size_t k = i - back;
            if ((static_cast<unsigned char>(s[k]) & 0xC0) == 0x80) continue;
            const std::size_t n = Utf8SequenceLength(s, k);
            return n > back ? k + n : i;
        }
        return i;
    }

    const LayoutOptions& o_;
    PageCanvas& canvas_;
    const PageGeometry g_;
    const TextCode code_;
    int maxChar_ = 1;
    int y_ = 0;
    int page_ = 1;
    long long lines_ = 0;
    bool headDue_ = true;
    bool formFeedDue_ = false;
    std::string piece_;
};

}  // namespace

PageGeometry ComputeGeometry(const LayoutOptions& o) {
    PageGeometry g;
    g.x0 = Round(o.margins.left * 100);
    g.width = Round((o.paperWidth - o.margins.right) * 100) - g.x0;
    g.top = Round(o.margins.top * 100);
    g.bottom = Round((o.paperHeight - o.margins.bottom) * 100);
    g.fontHeight = Round(o.fontSize * 3.53);
    g.lineAdvance = Round(o.factor * o.fontSize * 3.53);
    g.headAdvance = Round(g.lineAdvance * 1.5 / o.factor);
    return g;
}

Margins FeedCorrected(Margins m, double feed, int orientation) {
    if (orientation == 0) {
        m.top -= feed;
        m.bottom += feed;
    } else {
        m.right -= feed;
        m.left += feed;
    }
    return m;
}

void ExpandTabs(std::string_view line, int tabWidth, TextCode code, std::string& out) {
    out.clear();
    const std::size_t tab = static_cast<std::size_t>(std::max(1, tabWidth));
    std::size_t column = 0;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == '\t') {
            const std::size_t n = tab - column % tab;
            out.append(n, ' ');
            column += n;
            ++i;
            continue;
        }
        const std::size_t e = CharEnd(line, i, code);
        out.append(line.substr(i, e - i));
        ++column;
        i = e;
    }
}

std::string ExpandTabs(std::string_view line, int tabWidth, TextCode code) {
    std::string out;
    ExpandTabs(line, tabWidth, code, out);
    return out;
}

std::string NextWord(const std::string& s, std::size_t& pos) {
    if (pos >= s.size()) return {};
    const std::size_t end = TokenEnd(s, pos);
    std::string token = s.substr(pos, end - pos);
    pos = end;
    return token;
}

PrintStats PrintTextFile(common::TBufFile& f, const LayoutOptions& options, PageCanvas& canvas,
                         ProgressSink& progress) {
    TextPrinter printer(options, canvas);
    const TextCode code = options.charset == kCharsetUtf8 ? TextCode::Utf8 : TextCode::Windows1252;
    const long long size = common::BufSize(f);
    std::string raw, expanded, shown;
    bool afterCR = false;
    while (!common::BufEof(f)) {
        common::BufReadLine(f, raw);
        const unsigned char end = common::BufLastLineEnd();
        // The reader leaves the LF of a final CR LF for one more read, which brings back an
        // empty line holding no byte of the file; printing it could start a blank page.
        if (raw.empty() && end == 0 && afterCR && common::BufEof(f)) break;
        afterCR = end == '\r';
        const bool formFeed = end == kFormFeed;
        const std::string* line = &raw;
        if (raw.find('\t') != std::string::npos) {
            ExpandTabs(raw, options.tabWidth, code, expanded);
            line = &expanded;
        }
        if (options.charset == kCharsetDos) {
            expanded = common::DosToWin(*line);
            line = &expanded;
        }
        // A control character would print as nothing; it is shown as ^X instead.
        if (ShowControls(*line, shown)) line = &shown;
        progress.SetProgress(size > 0 ? static_cast<int>(common::RoundHalfEven(
                                            static_cast<double>(common::BufPos(f)) * 100.0 /
                                            static_cast<double>(size)))
                                      : 100);
        printer.Line(*line, formFeed);
    }
    if (size <= 0) progress.SetProgress(100);
    printer.Finish();
    return printer.Stats();
}

}  // namespace lettrun
