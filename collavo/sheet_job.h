// The PostScript job of a sheet: a header of our own, then every box in sheet order, EPS
// files copied inside a save/restore pair with their page operators disabled, text items
// shown in a standard PostScript font.
#pragma once

#include "collavo/sheet.h"
#include "common/core/buf_file.h"

#include <string>

namespace collavo {

// A position in cm for the job: one decimal, right-aligned in four characters, always with
// a point (" 2.0", "123.4").
std::string PsCm(double cm);

// A text for a PostScript string: UTF-8 turned into Windows-1252 bytes, "\", "(" and ")"
// escaped; control bytes as octal escapes, so that no byte of a text can end a job line or
// the job on a printer.
std::string PsStringBody(const std::string& text);

// The block of one EPS box. The lower-left corner of the file's bounding box (read from the
// file now) lands at the box origin; a file without one has its own origin there. The file's
// PostScript part passes byte for byte, apart from "% " put in front of every line that starts with
// "%!" or "%%"; a part that does not end with a line end gets one, so that the following line stays
// a line of its own. Operands and dictionaries the file leaves behind are taken off before
// "restore". Raises platform::InOutError when the file cannot be opened or read.
void CopyPSFile(common::TBufFile& out, const TEPSBox& box);

// The block of one text item.
void WritePSText(common::TBufFile& out, const TEPSBox& box);

// The message when the first bytes cannot be written to `destination`.
std::string WriteErrorMessage(const std::string& destination);

// Writes the whole job into `out`, opened for writing by the caller, who closes it. The first
// line is pushed out at once: when that fails, the message above goes to `messages`, nothing
// is left to go out, and false is returned (unless the user ended the run: that raises, as
// any write the user ended does). A later failure (an EPS file gone, a write error)
// raises platform::InOutError; the job writes nothing more.
bool WriteSheetJob(const Sheet& sheet, common::TBufFile& out, const std::string& destination,
                   SheetMessages& messages);

}  // namespace collavo
