// One PostScript job of Dorrith: a file's lines copied into the output between a head of our
// own and "%%EOF", straight or two pages per sheet, with a duplex request in the head. The
// document's bytes pass unchanged, each line with its own end (binary data and FF and NUL
// included); only the job's own lines end in CR LF.
#pragma once

#include "common/core/buf_file.h"
#include "common/core/units.h"
#include "common/print/not_found.h"

#include <string>

namespace dorrith {

// What a job tells whoever runs it. The print loop's environment implements it.
class JobEvents {
public:
    virtual ~JobEvents() = default;
    // The share of the input read so far in per cent. Worked out after every line read;
    // called only when the value changes, so the caller decides how often to repaint.
    virtual void SetProgress(int percent) = 0;
    // An error box with an OK button, top-left corner at (x, y), or centred when x < 0.
    virtual void ShowError(const std::string& message, int x, int y) = 0;
};

// Margin on every side of the sheet, in cm.
inline constexpr double kPaperMargin = 0.5;
using common::kPointsPerCm;

struct JobParams {
    std::string outputName;      // N: "LPT" + n or the output file, for the write-error message
    int layout = 0;              // 0: straight copy; anything else: two pages per sheet
    int duplex = 0;              // 0: simplex; anything else: long-edge duplex
    double usableWidth = 20.0;   // Wu, cm
    double usableHeight = 28.6;  // Hu, cm
    double scale = 20.0 / 28.6;  // r = Wu / Hu
    int messageX = -1;           // where a not-found box appears; negative: centred
    int messageY = -1;
};

// The job parameters for a sheet of paperWidth x paperHeight cm (margins taken off).
JobParams PaperJobParams(double paperWidth, double paperHeight);

enum class JobResult {
    Written,       // the whole job, with the file's contents
    InputMissing,  // the whole job, without page content: the input could not be opened
    WriteFailed,   // cut off by a write error; the run ends
};

// Writes one complete job for `inputPath` into `out`. An input that cannot be opened is
// reported ("<PATH IN CAPITALS> nicht gefunden!") and still gives a job without page content.
// A write error is reported ("Fehler beim Schreiben nach " + N, centred) and gives
// WriteFailed; the caller then ends the run. Read errors leave as platform::InOutError.
JobResult WriteJob(const std::string& inputPath, common::TBufFile& out, const JobParams& params,
                   JobEvents& events);

// A real number for PostScript: rounded to `decimals`, right-aligned in at least `width`
// characters, always with a point whatever the locale says.
std::string PsReal(double x, int width, int decimals);

// The texts of the two messages. The not-found text (shared with the other printing
// programs) shows `name` in capitals.
using common::print::NotFoundMessage;
using common::print::UpperCaseFileName;
std::string WriteErrorMessage(const std::string& outputName);

}  // namespace dorrith
