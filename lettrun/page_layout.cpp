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
    TextPrinter(const LayoutOptions& options, PageCanvas& canvas, ProgressSink& progress)
        : o_(options),
          canvas_(canvas),
          progress_(progress),
          g_(ComputeGeometry(options)),
          code_(options.charset == kCharsetUtf8 ? TextCode::Utf8 : TextCode::Windows1252) {
        canvas_.SetFontHeight(g_.fontHeight);
        maxChar_ = std::max(1, canvas_.MaxCharWidth());
        y_ = g_.top;
    }

    // The progress through the file, told again between the pieces of a long line: the
    // window's events run in their rhythm also while one huge line is broken.
    void SetProgress(int percent) {
        percent_ = percent;
        progress_.SetProgress(percent);
    }

    // One line of the file. The text in front of a form feed stays on its page; what follows
    // the form feed begins a new one.
    void Line(std::string_view line, bool endedByFormFeed) {
        if (pageBreakDue_) {
            // Blank lines behind a form feed wait for text that needs the new page: a form
            // feed at the end of the file, with nothing or only line ends behind it, adds no
            // page.
            if (!endedByFormFeed && line.find_first_not_of(' ') == std::string_view::npos) {
                ++heldBlankLines_;
                return;
            }
            pageBreakDue_ = false;
            newPageDue_ = true;
            // Two form feeds in a row: the page between them holds its head only.
            if (heldBlankLines_ == 0 && line.empty()) NextLine();
            for (; heldBlankLines_ > 0; --heldBlankLines_) Draw({}, {});
        }
        if (endedByFormFeed) {
            pageBreakDue_ = true;
            // A form feed at the start of a line ends an empty text: nothing to draw.
            if (line.empty()) return;
        }
        Body(line);
    }

    // An empty file still gets its page with its head.
    void Finish() {
        if (lines_ == 0) NextLine();
    }

    PrintStats Stats() const { return {page_, lines_}; }

private:
    void Body(std::string_view line) {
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
        for (;;) {
            const std::size_t fit = FittingEnd(rest, avail);
            if (fit >= rest.size()) break;  // the rest fits: the last piece
            const std::size_t end = PieceEnd(rest, fit);
            if (end >= rest.size()) break;  // a word with only blanks behind it: the last piece
            Draw(indent, TrimBlanks(rest.substr(0, end)));
            rest = rest.substr(end);
            progress_.SetProgress(percent_);
        }
        Draw(indent, rest);
    }

    // Where the first piece of `rest` ends, `fit` being the end of what fits of it (less than
    // all): behind the last word whose gap still fits (words are gathered with their gaps
    // until the text gathered is too wide). A first word that fits while its gap does not
    // takes the gap along; a first word that does not fit is cut behind what fits of it. Only
    // what fits is scanned (and a gap taken along), so breaking a line takes time linear in
    // its length, with blanks or without.
    static std::size_t PieceEnd(std::string_view rest, std::size_t fit) {
        for (std::size_t p = fit; p > 0; --p) {
            if (IsSeparator(rest[p - 1]) && !IsSeparator(rest[p])) return p;
        }
        std::size_t wordEnd = 0;
        while (wordEnd < fit && !IsSeparator(rest[wordEnd])) ++wordEnd;
        const bool wordFits = wordEnd < fit || IsSeparator(rest[fit]);
        return wordFits ? TokenEnd(rest, 0) : fit;
    }

    // The page check before every line: a new page when the line would start below the
    // bottom limit or follows a form feed; then the head.
    void NextLine() {
        if (y_ > g_.bottom || newPageDue_) {
            newPageDue_ = false;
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
            const std::string right = "Seite " + std::to_string(page_) + "   ***";
            const int rightWidth = canvas_.TextWidth(right, TextCode::Utf8);
            const std::string& left = HeadLeft(w - rightWidth);
            if (!left.empty()) canvas_.DrawText(x0, y_, left, TextCode::Utf8, Align::Left);
            canvas_.DrawText(x0 + w, y_, right, TextCode::Utf8, Align::Right);
            const int ly = y_ + g_.lineAdvance + 2;
            canvas_.DrawLine(x0, ly, x0 + w, ly);
        }
        y_ += g_.headAdvance;
    }

    // The left part of the head line, "***   " + file name + " - " + date, in `space`
    // (0.1 mm) less a gap of two blanks in front of the page number: the name shortened as
    // far as that needs, at most to 50 characters; without the name, or empty, when even
    // the shortest form does not fit. Kept for as long as the space stays the same.
    const std::string& HeadLeft(int space) {
        if (space == headSpace_) return headLeft_;
        headSpace_ = space;
        const int room = space - canvas_.TextWidth("  ", TextCode::Utf8);
        auto fits = [&](const std::string& s) {
            return canvas_.TextWidth(s, TextCode::Utf8) <= room;
        };
        for (int maxLen = 50; maxLen >= 1; --maxLen) {
            headLeft_ = "***   " + ShortenedName(maxLen) + " - " + o_.date;
            if (fits(headLeft_)) return headLeft_;
        }
        headLeft_ = "***   " + o_.date;
        if (!fits(headLeft_)) headLeft_.clear();
        return headLeft_;
    }

    // ShortenPath of the name, never beginning inside a UTF-8 character.
    std::string ShortenedName(int maxLen) const {
        std::string name = common::ShortenPath(o_.name, maxLen);
        if (name.size() != o_.name.size() && name.compare(0, 3, "...") == 0) {
            std::size_t cut = 3;
            while (cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
                ++cut;
            name.erase(3, cut - 3);
        }
        return name;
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
        // (Characters outside ASCII may come from a wider fallback font: only short texts
        // are looked through for them, never the whole rest of a long line.)
        if (static_cast<long long>(s.size()) * maxChar_ <= avail &&
            (code_ == TextCode::Windows1252 || IsAscii(s)))
            return false;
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

    // The end of the longest run of whole characters from the start of `s` that fits into
    // `avail` (all of `s` when it fits); at least one character, so every piece makes
    // progress. Each probe is guessed from the width per byte measured last (in a font of
    // one width that finds the end in two or three measurements); after two guesses that
    // did not halve the range one probe halves it; and no probe reaches beyond twice what
    // fits, so the texts measured stay short however long the line is.
    std::size_t FittingEnd(std::string_view s, int avail) {
        if (s.empty()) return 0;
        if (static_cast<long long>(s.size()) * maxChar_ <= avail &&
            (code_ == TextCode::Windows1252 || IsAscii(s)))
            return s.size();
        std::size_t lo = CharEnd(s, 0, code_);  // fits, or is drawn alone all the same
        std::size_t hi = s.size() + 1;          // known not to fit
        // No character is wider than maxChar_: what many bytes hold at most fits.
        const std::size_t sure = static_cast<std::size_t>(avail / maxChar_);
        std::size_t guess = sure;
        int misses = 0;
        for (;;) {
            std::size_t probe = misses >= 2 ? lo + (hi - lo) / 2 : guess;
            probe = std::min({std::max(probe, lo + 1), 2 * std::max(lo, sure) + 16, hi - 1});
            probe = AlignToChar(s, probe);
            if (probe <= lo) probe = CharEnd(s, lo, code_);
            if (probe >= hi) break;
            const int w = canvas_.TextWidth(s.substr(0, probe), code_);
            const std::size_t range = hi - lo;
            if (w > avail)
                hi = probe;
            else
                lo = probe;
            misses = 2 * (hi - lo) > range ? misses + 1 : 0;
            guess = w > 0 ? static_cast<std::size_t>(static_cast<double>(probe) * avail / w)
                          : 2 * probe;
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
    ProgressSink& progress_;
    const PageGeometry g_;
    const TextCode code_;
    int maxChar_ = 1;
    int y_ = 0;
    int page_ = 1;
    long long lines_ = 0;
    bool headDue_ = true;
    bool newPageDue_ = false;    // the next line drawn starts a new page
    bool pageBreakDue_ = false;  // a form feed was read: text behind it starts a new page
    int heldBlankLines_ = 0;     // blank lines behind that form feed, not drawn yet
    int percent_ = 0;
    int headSpace_ = -1;  // the space HeadLeft was worked out for
    std::string headLeft_;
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
    TextPrinter printer(options, canvas, progress);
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
        printer.SetProgress(size > 0 ? static_cast<int>(common::RoundHalfEven(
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
