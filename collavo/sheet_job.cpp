#include "collavo/sheet_job.h"

#include "collavo/eps_file.h"
#include "common/core/win1252.h"
#include "common/core/win_sub.h"
#include "platform/io_error.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

namespace collavo {

namespace {

std::string Points(double cm) {
    return std::to_string(common::RoundHalfEven(cm * kPointsPerCm));
}

// The EPS file's bytes into the job, "% " in front of its "%!" and "%%" lines.
void CopyEpsBody(EpsFile& eps, common::TBufFile& out) {
    std::vector<unsigned char> block(std::size_t{64} * 1024);
    bool lineStart = true;
    bool percentHeld = false;  // a "%" at a line start, waiting for the byte after it
    unsigned char last = '\n';
    std::size_t n;
    while ((n = eps.Read(block.data(), block.size())) > 0) {
        const char* p = reinterpret_cast<const char*>(block.data());
        const char* const end = p + n;
        // The next CR and LF of the block, found once each.
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', n));
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', n));
        while (p < end) {
            if (lineStart) {
                if (percentHeld) {
                    const bool comment = *p == '!' || *p == '%';
                    common::BufWrite(out, comment ? "% %" : "%", comment ? 3 : 1);
                    percentHeld = false;
                } else if (*p == '%') {
                    percentHeld = true;
                    ++p;
                    continue;
                }
                lineStart = false;
            }
            if (cr && cr < p) cr = static_cast<const char*>(std::memchr(p, '\r', end - p));
            if (lf && lf < p) lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
            const char* stop = !cr ? lf : !lf ? cr : (cr < lf ? cr : lf);
            if (!stop) {
                common::BufWrite(out, p, static_cast<std::size_t>(end - p));
                p = end;
                break;
            }
            common::BufWrite(out, p, static_cast<std::size_t>(stop - p + 1));
            p = stop + 1;
            lineStart = true;
        }
        last = block[n - 1];
    }
    if (percentHeld) {
        common::BufWrite(out, "%", 1);
        last = '%';
    }
    if (last != '\n' && last != '\r') common::BufWrite(out, "\r\n", 2);
}

}  // namespace

std::string PsCm(double cm) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, cm, std::chars_format::fixed, 1);
    std::string text = r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0.0");
    if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    if (text.size() < 4) text.insert(0, 4 - text.size(), ' ');
    return text;
}

std::string PsStringBody(const std::string& text) {
    std::string out;
    for (const char ch : common::Utf8ToWin1252(text)) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\\' || c == '(' || c == ')') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7F) {
            const char octal[5] = {'\\', static_cast<char>('0' + (c >> 6)),
                                   static_cast<char>('0' + ((c >> 3) & 7)),
                                   static_cast<char>('0' + (c & 7)), 0};
            out += octal;
        } else {
            out += ch;
        }
    }
    return out;
}

void CopyPSFile(common::TBufFile& out, const TEPSBox& box) {
    EpsFile eps;
    if (!eps.Open(box.Name)) throw platform::InOutError::FromErrno("open", box.Name);
    // The box is placed by its outline, which is the bounding box: its lower-left corner, not
    // the file's own origin, goes to the box origin.
    int llx = 0, lly = 0;
    ReadBoundingBoxCorner(eps, llx, lly);
    const double x = box.XOrigin - llx / kPointsPerCm, y = box.YOrigin - lly / kPointsPerCm;
    common::BufWriteLn(out, "save");
    common::BufWriteLn(out, "/copypage {} bind def /showpage {} bind def /erasepage {} bind def");
    common::BufWriteLn(out, PsCm(x) + " cm " + PsCm(y) + " cm translate");
    common::BufWriteLn(out, "/Collavo_ops count 1 sub def /Collavo_dicts countdictstack def");
    CopyEpsBody(eps, out);
    common::BufWriteLn(out,
                       "count Collavo_ops sub {pop} repeat "
                       "countdictstack Collavo_dicts sub {end} repeat");
    common::BufWriteLn(out, "restore");
}

void WritePSText(common::TBufFile& out, const TEPSBox& box) {
    common::BufWriteLn(out, "save");
    common::BufWriteLn(out, std::string("/") + PSNameOf(box.Font) + " findfont");
    common::BufWriteLn(out, std::to_string(box.Font.FontSize) + " scalefont setfont");
    common::BufWriteLn(out, PsCm(box.XOrigin) + " cm " + PsCm(box.YOrigin) + " cm moveto");
    common::BufWriteLn(out, "(" + PsStringBody(box.Name) + ") show");
    common::BufWriteLn(out, "restore");
}

std::string WriteErrorMessage(const std::string& destination) {
    return "Fehler beim Schreiben nach " + destination;
}

bool WriteSheetJob(const Sheet& sheet, common::TBufFile& out, const std::string& destination,
                   SheetMessages& messages) {
    try {
        common::BufWriteLn(out, "%!PS-Adobe");
        common::BufFlush(out);
    } catch (const platform::InOutError&) {
        out.position = 0;  // nothing of it is to go out any more
        out.writeBehind.clear();
        if (out.ended) throw;  // the user ended the run: nothing to report
        messages.ShowError(WriteErrorMessage(destination));
        return false;
    }
    const std::string w = Points(sheet.PaperWidth), h = Points(sheet.PaperHeight);
    common::BufWriteLn(out, "%%Creator: Collavo-Print-Utility");
    common::BufWriteLn(out, sheet.Landscape ? "%%BoundingBox: 0 0 " + h + " " + w
                                            : "%%BoundingBox: 0 0 " + w + " " + h);
    common::BufWriteLn(out, "/psdict 120 dict def psdict begin");
    common::BufWriteLn(out, "/cm {28.35 mul} def");
    if (sheet.Landscape)
        common::BufWriteLn(out, PsCm(sheet.PaperWidth) + " cm 0 translate 90 rotate");
    for (const TEPSBox& box : sheet.Boxes) {
        common::BufWriteLn(out, "");
        if (box.IsText()) {
            WritePSText(out, box);
        } else {
            CopyPSFile(out, box);
        }
    }
    common::BufWriteLn(out, "showpage end");
    common::BufFlush(out);
    return true;
}

}  // namespace collavo
