/*
 * Prints a sheet in two phases, first the checks and then the writing. The port number, the
 * sheet's own files and each EPS file are tested before EnsureOpen, so a refused job leaves the
 * earlier output as it was. Refusals report through the messages object and return false, system
 * errors are thrown, and an end by the user returns false silently.
 */
#include "collavo/print_sheet.h"

#include "collavo/eps_file.h"
#include "collavo/sheet_job.h"
#include "common/core/win_sub.h"
#include "platform/io_error.h"

#include <cerrno>

namespace collavo {

std::string PrintFileName(const std::string& workDir, const std::string& printFile) {
    return common::CompleteFileName(workDir, printFile, "PS");
}

std::string OutputTargetText(int printer, const std::string& printFileName) {
    if (printer != 0) return "Ausgabe nach LPT" + std::to_string(printer);
    return "Ausgabe nach " + printFileName;
}

std::string OutputIsSheetFileMessage(const std::string& destination) {
    return destination + " gehört zum Blatt und wird nicht als Ausgabe beschrieben";
}

bool PrintSheet(const Sheet& sheet, const common::print::OutputTarget& target,
                SheetMessages& messages, common::print::NoticeDisplay* display) {
    // A printer number the menu does not offer still names a port, one that is not there.
    const std::string destination = target.printer != 0 ? "LPT" + std::to_string(target.printer)
                                                        : common::print::OutputName(target);
    if (target.printer != 0 && !common::print::IsPort(target.printer)) {
        throw platform::InOutError(ENODEV, destination,
                                   destination + " lässt sich nicht öffnen: " +
                                       common::print::SystemErrorText(ENODEV, target.language));
    }
    common::print::PrintOutput output(target);
    output.Prepare();
    // Closes the output on every way out, exceptions included. The normal end also closes it
    // explicitly below, because a destructor cannot hand back the failure text.
    struct CloseOnExit {
        common::print::PrintOutput& output;
        ~CloseOnExit() { output.Close(); }
    } closer{output};

    // An empty sheet name and the text boxes are left out, since neither names a file to compare.
    std::vector<std::string> own;
    if (!sheet.SheetFile.empty()) own.push_back(sheet.SheetFile);
    for (const TEPSBox& box : sheet.Boxes)
        if (!box.IsText()) own.push_back(box.Name);
    for (const std::string& file : own) {
        if (output.IsOutput(file)) {
            messages.ShowError(OutputIsSheetFileMessage(destination));
            return false;
        }
    }
    // An EPS file gone since it was placed, or no longer PostScript (replaced by anything
    // at all), stops the job before the output is emptied.
    for (const TEPSBox& box : sheet.Boxes) {
        if (box.IsText()) continue;
        EpsFile eps;
        if (!eps.Open(box.Name)) {
            // Copied at once, because building the message may change errno.
            const int code = errno;
            throw platform::InOutError(code, box.Name,
                                       EpsNotFoundMessage(box.Name) + " (" +
                                           common::print::SystemErrorText(code, target.language) +
                                           ")");
        }
        if (!eps.StartsAsPostScript()) {
            messages.ShowError(NoPostScriptMessage(box.Name));
            return false;
        }
    }
    // Set before the output opens, so the question is in place for the first write. The lambda
    // keeps the bare pointer, so the display must outlive the run.
    if (display) output.File().endWanted = [display] { return display->EndWanted(); };
    output.EnsureOpen();
    try {
        if (!WriteSheetJob(sheet, output.File(), destination, messages)) return false;
    } catch (const platform::InOutError&) {
        // Ending the run can itself make a write fail; that counts as the user's wish, not as an
        // error.
        if (output.EndedByUser()) return false;
        throw;
    }
    const std::string failure =
        display ? common::print::CloseShowingWait(output, *display, kPrintCaption, {})
                : output.Close();
    // Asked before the failure text, so that a run the user ended raises no error.
    if (output.EndedByUser()) return false;
    if (!failure.empty()) throw platform::InOutError(EIO, destination, failure);
    return true;
}

}  // namespace collavo
