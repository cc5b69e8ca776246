#include "lettrun/print_loop.h"

#include "common/core/buf_file.h"
#include "common/core/win_sub.h"

namespace lettrun {

namespace {

bool runActive = false;

class RunGuard {
public:
    RunGuard() { runActive = true; }
    ~RunGuard() { runActive = false; }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;
};

// Closes the notice on every way out of a pattern.
class NoticeGuard {
public:
    explicit NoticeGuard(PrintEnvironment& env) : env_(env) {}
    ~NoticeGuard() {
        if (!shown_) return;
        try {
            env_.CloseNotice();
        } catch (...) {
            // leaving with another error already
        }
    }
    NoticeGuard(const NoticeGuard&) = delete;
    NoticeGuard& operator=(const NoticeGuard&) = delete;
    void Shown() { shown_ = true; }

private:
    PrintEnvironment& env_;
    bool shown_ = false;
};

// The directory that a found name is joined with: the list's directory, or the directory
// part of a piece that names one itself ("sub/*.txt", "/tmp/x.txt").
std::string DirectoryOfPiece(const std::string& directory, const std::string& piece,
                             const std::string& pattern) {
    if (piece.find(common::PathDelim) == std::string::npos) return directory;
    return pattern.substr(0, pattern.rfind(common::PathDelim) + 1);
}

void PrintOne(const std::string& path, const PrintRequest& request, const Margins& margins,
              PrintEnvironment& env, PrintOutcome& outcome) {
    common::TBufFile f;
    if (!common::BufOpenRead(f, path)) {
        ++outcome.missingFiles;
        const int x = request.window ? request.window->left + 50 : -1;
        const int y = request.window ? request.window->top + 50 : -1;
        env.ShowError(NotFoundMessage(path), x, y);
        return;
    }
    struct FileGuard {
        common::TBufFile& f;
        ~FileGuard() { common::BufClose(f); }
    } closeFile{f};
    PageCanvas& canvas = env.BeginDocument(path);
    try {
        LayoutOptions options = request.layout;
        options.margins = margins;
        options.name = path;
        options.factor = 1.0;
        PrintTextFile(f, options, canvas, env);
    } catch (...) {
        env.AbortDocument();
        throw;
    }
    env.EndDocument();
    ++outcome.documents;
}

}  // namespace

std::string NotFoundMessage(const std::string& name) {
    return common::UpperCaseDos(name) + " nicht gefunden!";
}

PrintOutcome RunPrintLoop(const PrintRequest& request, PrintEnvironment& env) {
    PrintOutcome outcome;
    if (runActive) {
        outcome.busy = true;
        return outcome;
    }
    RunGuard running;
    const Margins margins =
        FeedCorrected(request.layout.margins, request.paperFeed, request.orientation);
    const int x = request.window ? request.window->left + 50 : -1;
    const int y = request.window ? request.window->top + 50 : -1;

    std::string list = request.fileList;
    std::size_t next = 0;
    while (request.patterns.empty() ? !list.empty() : next < request.patterns.size()) {
        const std::string piece =
            request.patterns.empty() ? common::NextItem(list, ' ') : request.patterns[next++];
        // Two blanks in a row hold an empty piece; it names no file.
        if (piece.empty()) continue;
        const std::string pattern = common::CompleteFileName(request.directory, piece, "");
        const std::vector<std::string> names = env.FindFiles(pattern);
        if (names.empty()) {
            ++outcome.missingPatterns;
            env.ShowError(NotFoundMessage(piece), x, y);
            continue;
        }
        const std::string dir = DirectoryOfPiece(request.directory, piece, pattern);
        NoticeGuard notice(env);
        for (const std::string& name : names) {
            const std::string path = common::CompleteFileName(dir, name, "");
            Notice n;
            n.text = path;
            n.desc = "Datei:";
            n.suffix = "wird gedruckt!";
            n.caption = "Textdruck";
            n.prompt = "auf " + request.printerName;
            n.x = x;
            n.y = y;
            env.ShowNotice(n);
            notice.Shown();
            env.ProcessEvents();
            PrintOne(path, request, margins, env, outcome);
        }
    }
    return outcome;
}

}  // namespace lettrun
