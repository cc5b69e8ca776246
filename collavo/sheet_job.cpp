#include "collavo/sheet_job.h"

#include "collavo/eps_file.h"
#include "collavo/sheet_file.h"
#include "common/core/win1252.h"
#include "common/core/win_sub.h"
#include "common/postscript/page_index.h"
#include "platform/io_error.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

namespace collavo {

namespace {

// A paper length in whole points; the paper is held to what a page can hold whatever the
// sheet was given (a dialog), so the number is always one an interpreter takes.
std::string Points(double cm) {
    return std::to_string(common::RoundHalfEven(ClampPaper(cm) * kPointsPerCm));
}

// The Windows-1252 encoding of the job's text fonts, by byte: glyph names of the standard
// fonts, nullptr where the byte has no character.
const char* const kWin1252Glyphs[256] = {
    // 0x00..0x1F: control bytes
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr,
    // 0x20..0x7F: ASCII, with the straight quote and the grave accent of the keyboard
    "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand", "quotesingle",
    "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen", "period", "slash", "zero",
    "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "colon", "semicolon",
    "less", "equal", "greater", "question", "at", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J",
    "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "bracketleft",
    "backslash", "bracketright", "asciicircum", "underscore", "grave", "a", "b", "c", "d", "e", "f",
    "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y",
    "z", "braceleft", "bar", "braceright", "asciitilde", nullptr,
    // 0x80..0x9F
    "Euro", nullptr, "quotesinglbase", "florin", "quotedblbase", "ellipsis", "dagger", "daggerdbl",
    "circumflex", "perthousand", "Scaron", "guilsinglleft", "OE", nullptr, "Zcaron", nullptr,
    nullptr, "quoteleft", "quoteright", "quotedblleft", "quotedblright", "bullet", "endash",
    "emdash", "tilde", "trademark", "scaron", "guilsinglright", "oe", nullptr, "zcaron",
    "Ydieresis",
    // 0xA0..0xFF: Latin-1
    "space", "exclamdown", "cent", "sterling", "currency", "yen", "brokenbar", "section",
    "dieresis", "copyright", "ordfeminine", "guillemotleft", "logicalnot", "hyphen", "registered",
    "macron", "degree", "plusminus", "twosuperior", "threesuperior", "acute", "mu", "paragraph",
    "periodcentered", "cedilla", "onesuperior", "ordmasculine", "guillemotright", "onequarter",
    "onehalf", "threequarters", "questiondown", "Agrave", "Aacute", "Acircumflex", "Atilde",
    "Adieresis", "Aring", "AE", "Ccedilla", "Egrave", "Eacute", "Ecircumflex", "Edieresis",
    "Igrave", "Iacute", "Icircumflex", "Idieresis", "Eth", "Ntilde", "Ograve", "Oacute",
    "Ocircumflex", "Otilde", "Odieresis", "multiply", "Oslash", "Ugrave", "Uacute", "Ucircumflex",
    "Udieresis", "Yacute", "Thorn", "germandbls", "agrave", "aacute", "acircumflex", "atilde",
    "adieresis", "aring", "ae", "ccedilla", "egrave", "eacute", "ecircumflex", "edieresis",
    "igrave", "iacute", "icircumflex", "idieresis", "eth", "ntilde", "ograve", "oacute",
    "ocircumflex", "otilde", "odieresis", "divide", "oslash", "ugrave", "uacute", "ucircumflex",
    "udieresis", "yacute", "thorn", "ydieresis"};

// The job's procedures, written once behind "/cm". CollavoEps runs the next n bytes of the
// job as one EPS file, as the EPS embedding rules ask: read through a filter of that length
// (so the file cannot read past its end, and what an error leaves unread is skipped), in a
// dictionary of its own where the page operators do nothing, inside "stopped" (an error ends
// only that figure), and afterwards the operand and dictionary stacks are put back as they
// were, whatever the file took off or left behind. The save object of the block is kept
// aside too, for a file that pops it. The fonts of the text items are looked up here, before
// any EPS file has run, so that no font an EPS file defines takes their place.
const char* const kProcedures[] = {
    "/CollavoFonts 16 dict def",
    "/CollavoFont {//CollavoFonts exch get} bind def",
    "/CollavoReencode {exch dup findfont dup length dict begin",
    " {1 index /FID ne {def} {pop pop} ifelse} forall /Encoding //CollavoEncoding def",
    " currentdict end 3 -1 roll exch definefont //CollavoFonts 3 1 roll put} bind def",
    "/CollavoKeep {dup findfont //CollavoFonts 3 1 roll put} bind def",
    "/CollavoRun 8 dict def",
    "/CollavoServer 4 dict def",
    "CollavoServer begin /exitserver {pop} def /startjob {pop pop false} def end",
    "/CollavoEps {currentfile exch () /SubFileDecode filter //CollavoRun begin",
    " /Outer 1 index def 0 () /SubFileDecode filter /File exch def /Save 1 index def",
    " count /Ops exch def countdictstack array dictstack",
    " dup length 1 sub 0 exch getinterval /Dicts exch def end",
    " 64 dict begin /showpage {} def /copypage {} def /erasepage {} def",
    " /setpagedevice {pop} def /quit {} def /exitserver {pop} def",
    " /startjob {pop pop false} def /serverdict //CollavoServer def",
    " //CollavoRun /File get cvx stopped",
    " {(%%[ Collavo: EPS figure ended by ) print $error /errorname get =print ( ]%%) =",
    " $error /newerror false put} if //CollavoRun /Outer get flushfile",
    " count //CollavoRun /Ops get sub dup 0 gt {{pop} repeat} {pop} ifelse",
    " count 0 eq {true} {dup type /savetype ne} ifelse {//CollavoRun /Save get} if",
    " cleardictstack //CollavoRun /Dicts get",
    " dup length countdictstack sub countdictstack exch getinterval {begin} forall",
    " false setglobal} bind def",
};

void WriteEncoding(common::TBufFile& out) {
    std::string line = "/CollavoEncoding [";
    int notdefs = 0;
    auto flushNotdefs = [&] {
        if (notdefs == 1) line += " /.notdef";
        if (notdefs > 1) line += " " + std::to_string(notdefs) + " {/.notdef} repeat";
        notdefs = 0;
    };
    for (const char* glyph : kWin1252Glyphs) {
        if (!glyph) {
            ++notdefs;
            continue;
        }
        flushNotdefs();
        if (line.size() + std::strlen(glyph) + 2 > 90) {
            common::BufWriteLn(out, line);
            line.clear();
        }
        line += std::string(" /") + glyph;
    }
    flushNotdefs();
    common::BufWriteLn(out, line + " ] def");
}

// The prolog behind "/cm": the encoding, the procedures, and every font the text items use,
// each looked up once; Symbol keeps its own encoding, its characters being symbols.
void WriteProlog(common::TBufFile& out, const Sheet& sheet) {
    WriteEncoding(out);
    for (const char* line : kProcedures) common::BufWriteLn(out, line);
    std::vector<std::string> fonts;
    for (const TEPSBox& box : sheet.Boxes) {
        if (!box.IsText()) continue;
        const std::string name = PSNameOf(box.Font);
        if (std::find(fonts.begin(), fonts.end(), name) != fonts.end()) continue;
        fonts.push_back(name);
        common::BufWriteLn(out, name == "Symbol" ? "/Symbol CollavoKeep"
                                                 : std::string("/")
                                                       .append(name)
                                                       .append(" /Collavo-")
                                                       .append(name)
                                                       .append(" CollavoReencode"));
    }
}

// A number of points for the job: as short as it reads back exactly, with a point.
std::string PsPoints(double pt) {
    if (pt == 0) return "0";
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, pt);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0");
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

namespace {

// Where "% " goes into the PostScript part: the start of every line that begins with "%!" or
// "%%", outside binary data and embedded documents (whose bytes pass as they are), so that
// no comment of the file is taken for one of the job's structure.
std::vector<std::size_t> CommentMarks(const std::string& bytes) {
    std::vector<std::size_t> marks;
    common::postscript::ForEachLine(bytes, [&](common::postscript::ByteRange line, bool inBinary) {
        if (inBinary || line.size() < 2) return;
        const char* p = bytes.data() + line.begin;
        if (p[0] == '%' && (p[1] == '!' || p[1] == '%')) marks.push_back(line.begin);
    });
    return marks;
}

}  // namespace

void CopyPSFile(common::TBufFile& out, const TEPSBox& box) {
    EpsFile eps;
    if (!eps.Open(box.Name)) throw platform::InOutError::FromErrno("open", box.Name);
    if (!eps.StartsAsPostScript())
        throw platform::InOutError(EINVAL, box.Name, NoPostScriptMessage(box.Name));
    const EpsBounds bounds = ReadEpsBounds(eps, {box.XSize, box.YSize});
    const std::string bytes = eps.ReadAll();
    eps.Close();
    if (bytes.compare(0, 2, "%!") != 0)  // changed since it was checked
        throw platform::InOutError(EINVAL, box.Name, NoPostScriptMessage(box.Name));
    const std::vector<std::size_t> marks = CommentMarks(bytes);
    common::BufWriteLn(out, "save");
    common::BufWriteLn(out, "/copypage {} bind def /showpage {} bind def /erasepage {} bind def");
    common::BufWriteLn(out, PsCm(box.XOrigin) + " cm " + PsCm(box.YOrigin) + " cm translate");
    // The box is the file's bounding box: its lower-left corner goes to the box origin,
    // exactly, in points.
    if (bounds.found)
        common::BufWriteLn(out, PsPoints(-bounds.llx) + " " + PsPoints(-bounds.lly) + " translate");
    // Never 0 (the part begins with "%!"): a filter of length 0 would read to the job's end.
    common::BufWriteLn(out, std::to_string(bytes.size() + 2 * marks.size()) + " CollavoEps");
    std::size_t from = 0;
    for (const std::size_t mark : marks) {
        common::BufWrite(out, bytes.data() + from, mark - from);
        common::BufWrite(out, "% ", 2);
        from = mark;
    }
    common::BufWrite(out, bytes.data() + from, bytes.size() - from);
    if (bytes.back() != '\n' && bytes.back() != '\r') common::BufWrite(out, "\r\n", 2);
    common::BufWriteLn(out, "restore");
}

void WritePSText(common::TBufFile& out, const TEPSBox& box) {
    common::BufWriteLn(out, "save");
    common::BufWriteLn(out, std::string("/") + PSNameOf(box.Font) + " CollavoFont");
    // A size of 0 would make "show" fail; no dialog or file gives one, a record still might.
    const int size = box.Font.FontSize > 0 ? box.Font.FontSize : 1;
    common::BufWriteLn(out, std::to_string(size) + " scalefont setfont");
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
    WriteProlog(out, sheet);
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
