// Printing a sheet: the destination (a port or the print file), the checks that come before
// anything is opened or emptied, and the job written into it.
#pragma once

#include "collavo/sheet.h"
#include "common/print/output.h"
#include "common/print/print_run.h"

#include <string>

namespace collavo {

// The print file as the job names it: `printFile` in `workDir` unless it names a directory,
// with ".PS" when it has no extension.
std::string PrintFileName(const std::string& workDir, const std::string& printFile);

// The status bar's text: "Ausgabe nach LPT" + n for a port (any printer number but 0), else
// "Ausgabe nach " + the print file.
std::string OutputTargetText(int printer, const std::string& printFileName);

// The message when the output is one of the sheet's own files.
std::string OutputIsSheetFileMessage(const std::string& destination);

// The caption of the notices of a sheet's print run.
inline constexpr const char* kPrintCaption = "EPS-Dateien drucken";

// Writes the job of `sheet` to `target`. Before the output is opened or emptied: the output
// must be a port or a plain file, never the settings file (the target's protected files), an
// EPS file of the sheet or the sheet file, and every EPS file must open and still begin with
// "%!" (a DOS EPS file: its PostScript section). Returns false after a message to `messages`
// when the output is a file of the sheet, an EPS file is no PostScript, or the first line
// cannot be written. Raises platform::InOutError, with a message for the user, when the output
// cannot be opened, an EPS file is missing or a write fails; the output is closed in every
// case. With a `display` (a window's run), a port or printer program that takes nothing is
// waited for in slices that ask display->EndWanted(), and a printer program that is still at
// work after the job is waited for with a notice on the display. A run the user ended returns
// false without a message, its program killed. Without one (a batch run) it waits as long as
// it takes.
bool PrintSheet(const Sheet& sheet, const common::print::OutputTarget& target,
                SheetMessages& messages, common::print::NoticeDisplay* display = nullptr);

}  // namespace collavo
