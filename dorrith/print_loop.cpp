/*
 * Carries out one print request: works out the scale and the output name, walks the file list and
 * writes one job per copy into a single output. RunPrintLoop prepares the output and hands a
 * LoopVisitor to WalkPatterns, which calls back to search for files, use them and report what is
 * missing. The visitor only refers to the request, parameters, output and outcome, so they must
 * outlive it. The run can leave in three ways after the walk begins: a write error, where UseFile
 * has already closed the output; RunEnded, caught here; or the normal end, where closing may still
 * fail.
 */
#include "dorrith/print_loop.h"

#include "common/core/win_sub.h"
#include "common/print/output.h"
#include "common/print/pattern_walk.h"
#include "platform/io_error.h"

#include <utility>

namespace dorrith {

namespace {

using common::print::FileUse;

// The job's progress, with the run's end asked for between lines.
class EndingJobEvents : public JobEvents {
public:
    explicit EndingJobEvents(PrintEnvironment& env) : env_(env) {}
    void SetProgress(int percent) override {
        // Asked before the value is passed on: a wanted end leaves WriteJob as an exception, and
        // the environment is not asked to repaint for a run that is over.
        common::print::EndIfWanted(env_);
        env_.SetProgress(percent);
    }
    void ShowError(const std::string& message, int x, int y) override {
        env_.ShowError(message, x, y);
    }

private:
    PrintEnvironment& env_;
};

// One run's files: a notice for each, then its jobs, unless it is the output itself.
class LoopVisitor : public common::print::PatternVisitor {
public:
    LoopVisitor(const PrintRequest& request, const JobParams& params, PrintEnvironment& env,
                common::print::PrintOutput& output, PrintOutcome& outcome)
        : request_(request),
          params_(params),
          env_(env),
          output_(output),
          outcome_(outcome),
          events_(env),
          notice_(env) {}

    std::vector<std::string> FindFiles(const std::string& pattern) override {
        return env_.FindFiles(pattern);
    }

    FileUse UseFile(const std::string& path) override {
        common::print::EndIfWanted(env_);
        Notice n;
        n.text = path;
        n.desc = "Datei:";
        n.caption = "Postscriptdruck";
        n.prompt = "wird auf " + params_.outputName + " gedruckt!";
        n.x = params_.messageX;
        n.y = params_.messageY;
        notice_.Show(n);
        // Must come before EnsureOpen and WriteJob, because writing the output would destroy the
        // very file about to be read. The notice has been shown by then, even for a skipped file.
        if (output_.IsOutput(path)) {
            ++outcome_.skipped;
            return FileUse::Skipped;
        }
        for (int copy = 0; copy < request_.copies; ++copy) {
            common::print::EndIfWanted(env_);
            // Opened only when a job is really about to be written, so a run without jobs leaves
            // an existing print file as it was. With 0 copies the loop body is not entered and the
            // file still counts as used.
            output_.EnsureOpen();
            outcome_.outputOpened = true;
            const JobResult result = WriteJob(path, output_.File(), params_, events_);
            if (result == JobResult::WriteFailed) {
                notice_.Close();
                outcome_.failureDetail = output_.Close();
                // Asked after Close, so that an end wanted while closing counts too. A run ended
                // by the user is not also marked as failed.
                outcome_.ended = output_.EndedByUser();
                outcome_.failed = !outcome_.ended;
                return FileUse::Stop;
            }
            // A job without page content is complete as well, so a missing input raises both jobs
            // and missingFiles.
            ++outcome_.jobs;
            if (result == JobResult::InputMissing) ++outcome_.missingFiles;
        }
        return FileUse::Used;
    }

    void PatternDone() override { notice_.Close(); }

    void ReportNotFound(const std::string&, const std::string& message) override {
        env_.ShowError(message, params_.messageX, params_.messageY);
    }

private:
    const PrintRequest& request_;
    const JobParams& params_;
    PrintEnvironment& env_;
    common::print::PrintOutput& output_;
    PrintOutcome& outcome_;
    EndingJobEvents events_;
    common::print::RunNotice notice_;
};

}  // namespace

SystemPrintEnvironment::SystemPrintEnvironment(std::string portsDir)
    : portsDir_(std::move(portsDir)) {}

std::vector<std::string> SystemPrintEnvironment::FindFiles(const std::string& pattern) {
    return common::print::SystemFindFiles(pattern);
}

std::string OutputName(const PrintRequest& request) {
    if (common::print::IsPort(request.printer)) return "LPT" + std::to_string(request.printer);
    return common::CompleteFileName(request.directory, request.printFile, "");
}

bool PaperUsable(double paperWidth, double paperHeight) {
    // The comparison is strict: with 0.5 cm on each side, a width of exactly 1 cm leaves nothing
    // and is refused, while 1.5 cm leaves 0.5 cm.
    return paperWidth > 2 * kPaperMargin && paperHeight > 2 * kPaperMargin;
}

std::string PaperTooSmallMessage(double paperWidth, double paperHeight) {
    return "Das Papier (" + common::FloatToText(paperWidth, 0, 1) + " x " +
           common::FloatToText(paperHeight, 0, 1) +
           " cm) ist zu klein: Breite und Höhe müssen größer als 1 cm sein";
}

PrintOutcome RunPrintLoop(const PrintRequest& request, PrintEnvironment& env) {
    PrintOutcome outcome;
    JobParams params = PaperJobParams(request.paperWidth, request.paperHeight);
    params.layout = request.layout;
    params.duplex = request.duplex;
    outcome.scale = params.scale;
    // An empty list gives an outcome with only the scale set, and no message.
    if (request.fileList.empty()) return outcome;

    params.outputName = OutputName(request);
    const common::print::ScreenCorner corner = common::print::MessageCorner(request.window);
    params.messageX = corner.x;
    params.messageY = corner.y;
    // Without usable paper the job would scale by infinity: refused before anything is
    // opened or written.
    if (!PaperUsable(request.paperWidth, request.paperHeight)) {
        env.ShowError(PaperTooSmallMessage(request.paperWidth, request.paperHeight),
                      params.messageX, params.messageY);
        outcome.failed = true;
        return outcome;
    }

    common::print::OutputTarget target;
    target.printer = request.printer;
    // An empty print file names no file (joined, it would name the folder).
    if (!common::print::IsPort(request.printer) && !request.printFile.empty())
        target.file = params.outputName;
    target.fromSettings = request.printFileFromSettings;
    target.protectedFiles = request.protectedFiles;
    target.portsDir = env.PortsDir();
    common::print::PrintOutput output(std::move(target));
    output.Prepare();
    // True here only if Prepare already opened the output; otherwise UseFile sets it at the first
    // job.
    outcome.outputOpened = output.IsOpen();
    // A slow printer or a program that takes nothing is waited for in slices, each asking
    // whether the run is to end.
    output.File().endWanted = [&env] { return env.EndWanted(); };

    LoopVisitor visitor(request, params, env, output, outcome);
    try {
        const common::print::WalkCounts counts =
            common::print::WalkPatterns(request.fileList, ';', request.directory, visitor);
        outcome.missingPatterns = counts.missingPatterns;
        // The output is closed and the outcome filled in by UseFile, so the closing below must not
        // run again.
        if (counts.stopped) return outcome;
    } catch (const common::print::RunEnded&) {
        // Ended between two lines: the output is closed and its program killed, quietly.
        output.Close();
        outcome.ended = true;
        return outcome;
    }

    outcome.failureDetail = common::print::CloseShowingWait(output, env, "Postcriptdruck", corner);
    outcome.ended = output.EndedByUser();
    if (!outcome.failureDetail.empty() && !outcome.ended) {
        // The last block only reaches the file or the printer program here; losing it
        // silently would report a cut-off job as printed.
        env.ShowError(WriteErrorMessage(params.outputName), -1, -1);
        outcome.failed = true;
    }
    return outcome;
}

}  // namespace dorrith
