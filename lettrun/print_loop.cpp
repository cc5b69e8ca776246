#include "lettrun/print_loop.h"

#include "common/core/buf_file.h"
#include "common/core/win_sub.h"
#include "common/print/not_found.h"
#include "common/print/pattern_walk.h"

namespace lettrun {

namespace {

// The progress through a file, with the run's end asked for after every line: a run ended
// leaves between two lines.
class EndingProgress : public ProgressSink {
public:
    explicit EndingProgress(PrintEnvironment& env) : env_(env) {}
    void SetProgress(int percent) override {
        common::print::EndIfWanted(env_);
        env_.SetProgress(percent);
    }

private:
    PrintEnvironment& env_;
};

void PrintOne(const std::string& path, const PrintRequest& request, const Margins& margins,
              PrintEnvironment& env, PrintOutcome& outcome) {
    common::TBufFile f;
    if (!common::BufOpenRead(f, path)) {
        ++outcome.missingFiles;
        const common::print::ScreenCorner corner = common::print::MessageCorner(request.window);
        env.ShowError(NotFoundMessage(path), corner.x, corner.y);
        return;
    }
    PageCanvas& canvas = env.BeginDocument(path);
    try {
        LayoutOptions options = request.layout;
        options.margins = margins;
        options.name = path;
        options.factor = 1.0;
        EndingProgress progress(env);
        PrintTextFile(f, options, canvas, progress);
    } catch (...) {
        // Also a run ended between lines: the document begun is dropped, nothing of it stays.
        env.AbortDocument();
        throw;
    }
    env.EndDocument();
    ++outcome.documents;
}

// Every file a pattern names: a notice, then its document. The notice closes after the
// pattern's last file.
class PrintVisitor : public common::print::PatternVisitor {
public:
    PrintVisitor(const PrintRequest& request, PrintEnvironment& env, PrintOutcome& outcome)
        : request_(request),
          env_(env),
          outcome_(outcome),
          margins_(FeedCorrected(request.layout.margins, request.paperFeed, request.orientation)),
          corner_(common::print::MessageCorner(request.window)),
          notice_(env) {}

    std::vector<std::string> FindFiles(const std::string& pattern) override {
        return env_.FindFiles(pattern);
    }
    common::print::FileUse UseFile(const std::string& path) override {
        common::print::EndIfWanted(env_);
        Notice n;
        n.text = path;
        n.desc = "Datei:";
        n.suffix = "wird gedruckt!";
        n.caption = "Textdruck";
        n.prompt = "auf " + request_.printerName;
        n.x = corner_.x;
        n.y = corner_.y;
        notice_.Show(n);
        PrintOne(path, request_, margins_, env_, outcome_);
        return common::print::FileUse::Used;
    }
    void PatternDone() override { notice_.Close(); }
    void ReportNotFound(const std::string&, const std::string& message) override {
        ++outcome_.missingPatterns;
        env_.ShowError(message, corner_.x, corner_.y);
    }

private:
    const PrintRequest& request_;
    PrintEnvironment& env_;
    PrintOutcome& outcome_;
    const Margins margins_;
    const common::print::ScreenCorner corner_;
    common::print::RunNotice notice_;
};

}  // namespace

std::string NotFoundMessage(const std::string& name) {
    return common::print::NotFoundMessage(name);
}

PrintOutcome RunPrintLoop(const PrintRequest& request, PrintEnvironment& env) {
    PrintOutcome outcome;
    PrintVisitor visitor(request, env, outcome);
    try {
        if (request.patterns.empty()) {
            common::print::WalkPatterns(request.fileList, ' ', request.directory, visitor);
        } else {
            // Each pattern of a batch call stands whole, blanks and all: no file name holds
            // a NUL.
            for (const std::string& pattern : request.patterns)
                common::print::WalkPatterns(pattern, '\0', request.directory, visitor);
        }
    } catch (const common::print::RunEnded&) {
        outcome.ended = true;
    }
    return outcome;
}

}  // namespace lettrun
