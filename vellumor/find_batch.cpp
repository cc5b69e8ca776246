/*
 * Carries out a --find call from its arguments to its exit status. RunFind parses the options,
 * checks, unpacks and indexes the file and passes it to Search, which runs a TextFinder inside a
 * local event loop. The finder's end, the timeout or a signal ends that loop. Results go to stdout
 * through PagePrinter, messages to stderr. The status is 0 when there are hits, 2 when the
 * arguments do not parse, and 1 for no hits, a failure, a timeout or a signal.
 */
#include "vellumor/find_batch.h"

#include "common/postscript/page_index.h"
#include "common/render/handed_process.h"
#include "platform/command_line.h"
#include "vellumor/batch_call.h"
#include "vellumor/ghostscript.h"
#include "vellumor/termination.h"
#include "vellumor/text_finder.h"
#include "vellumor/unpacked_file.h"
#include "vellumor/viewer_settings.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>

namespace vellumor {

namespace {

// Flushing stdout first keeps results and messages in order when both go to the same place.
void Complain(const std::string& text) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

// A whole number of 1 or more.
std::optional<int> Positive(const std::string& text) {
    return platform::NumberInRange(text, 1, INT_MAX);
}

struct FindCall {
    std::string text;
    std::string file;
    bool matchCase = false;
    int jobs = 0;  // 0: the number of cores
    // In seconds; at 0 Search sets no timer.
    int timeout = 0;
};

// Complains about what is wrong itself, so the caller only has to turn an empty result into status
// 2.
std::optional<FindCall> Parse(const std::vector<std::string>& args) {
    const platform::ScannedCommandLine scanned = platform::ScanCommandLine(args, FindCallOptions());
    if (!scanned.Ok()) {
        Complain("vellumor: " + scanned.error);
        return std::nullopt;
    }
    FindCall call;
    call.text = scanned.Value("find").value_or(std::string());
    call.matchCase = scanned.Has("match-case");
    // Two tests: the query made from the text must not be empty, and the text must hold something
    // besides blanks and tabs. The case setting passed here plays no part in the search, which
    // makes its own query.
    if (QueryOf(call.text, true).text.empty() ||
        call.text.find_first_not_of(" \t") == std::string::npos) {
        Complain("vellumor: --find needs a text to look for");
        return std::nullopt;
    }
    if (scanned.positional.size() != 1) {
        Complain("vellumor: --find TEXT needs one FILE");
        return std::nullopt;
    }
    call.file = scanned.positional.front();
    if (const auto jobs = scanned.Value("jobs")) {
        const std::optional<int> number = Positive(*jobs);
        if (!number) {
            Complain("vellumor: --jobs needs a whole number of 1 or more: " + *jobs);
            return std::nullopt;
        }
        call.jobs = *number;
    }
    if (const auto timeout = scanned.Value("timeout")) {
        const std::optional<int> seconds = Positive(*timeout);
        if (!seconds) {
            Complain("vellumor: the timeout must be a whole number of seconds: " + *timeout);
            return std::nullopt;
        }
        call.timeout = *seconds;
    }
    return call;
}

// Prints the pages with hits, one line each, in page order: a page as soon as those before it
// are searched.
class PagePrinter {
public:
    // Keeps a reference, so the index has to outlive the printer.
    explicit PagePrinter(const common::postscript::DocumentIndex& index) : index_(index) {}

    // Pages may arrive in any order, and those with 0 hits must be reported too, or Print would
    // halt before them. If page 2 comes first with 1 hit, nothing is printed, as next_ is 1; when
    // page 1 comes with 0 hits it is dropped silently, page 2 is printed and next_ becomes 3.
    void Searched(int page, int hits) {
        hits_[page] = hits;
        Print();
    }
    // In sequence the pages come in order and without a count: what is left, in order.
    void Rest() {
        // Jumps over gaps that a search ended early leaves: with 4, 5 and 9 waiting, the first
        // round prints 4 and 5, the second 9. Each round erases at least one entry, so the loop
        // ends.
        while (!hits_.empty()) {
            next_ = hits_.begin()->first;
            Print();
        }
    }
    int PagesWithHits() const { return pagesWithHits_; }

private:
    void Print() {
        while (!hits_.empty() && hits_.begin()->first == next_) {
            if (const int count = hits_.begin()->second; count > 0) {
                // Pages count from 1, the index from 0. A page beyond the index, or one without a
                // label, is printed with its number as the label.
                const std::size_t at = static_cast<std::size_t>(next_ - 1);
                const std::string label =
                    at < index_.pages.size() && !index_.pages[at].label.empty()
                        ? index_.pages[at].label
                        : std::to_string(next_);
                std::printf("%d %d %s\n", next_, count, label.c_str());
                ++pagesWithHits_;
            }
            hits_.erase(hits_.begin());
            ++next_;
        }
    }

    const common::postscript::DocumentIndex& index_;
    std::map<int, int> hits_;  // page: hits, of the pages searched but not yet printed
    int next_ = 1;
    int pagesWithHits_ = 0;
};

// The exit status of a search that ran to its end, and what stderr says.
int Outcome(const FindCall& call, bool complete, const std::string& failure, int pagesWithHits) {
    if (!complete) {
        Complain("vellumor: the search failed: " +
                 (failure.empty() ? std::string("the interpreter stopped") : failure));
        return 1;
    }
    if (pagesWithHits == 0) {
        Complain("vellumor: no hits for \"" + call.text + "\" in " + call.file);
        return 1;
    }
    return 0;
}

// Searches `file` and prints the pages with hits in page order as soon as the pages before
// them are searched; the exit status.
int Search(const FindCall& call, const std::string& file,
           const common::postscript::DocumentIndex& index,
           const std::optional<PageLayoutOfFile>& layout, const FinderOptions& options) {
    TextFinder finder(file, layout, static_cast<int>(index.pages.size()), options);

    PagePrinter printer(index);
    // Also the context of the connections and the timer below. Being declared after the finder it
    // is destroyed first, which disconnects these handlers before the finder goes.
    QEventLoop loop;
    bool complete = false;
    std::string failure;
    QObject::connect(&finder, &TextFinder::pageSearched, &loop,
                     [&](int number, const std::vector<common::render::TextBox>& boxes) {
                         printer.Searched(number, static_cast<int>(boxes.size()));
                     });
    // The finder's text output goes to stderr, so that stdout holds only result lines.
    QObject::connect(&finder, &TextFinder::text, &loop, [](const std::string& text) {
        std::fwrite(text.data(), 1, text.size(), stderr);
    });
    QObject::connect(&finder, &TextFinder::finished, &loop, [&](bool done, const std::string& why) {
        complete = done;
        failure = why;
        loop.quit();
    });
    bool stopped = false;
    OnTermination(&loop, [&] {
        stopped = true;
        finder.Stop();
        loop.quit();
    });
    bool timedOut = false;
    // Set before the search starts, but it can fire only once events are processed.
    if (call.timeout > 0)
        QTimer::singleShot(std::chrono::seconds(call.timeout), &loop, [&] {
            timedOut = true;
            finder.Stop();
            loop.quit();
        });
    try {
        finder.Find(QueryOf(call.text, call.matchCase), 1);
        // The finder has started all the processes it takes; the launcher's others go.
        common::render::ReleaseHandedProcesses();
    } catch (const std::exception& error) {
        Complain(error.what());
        return 1;
    }
    // A quit() made before exec() has no effect. If the search is over already or a signal came
    // during the start, entering the loop could mean waiting for an end that has passed.
    if (!TerminationAsked() && finder.Running()) loop.exec();
    // Needed after a timeout or a signal as well as a normal end: what was found so far is still
    // printed before the message below.
    finder.Stop();
    printer.Rest();
    std::fflush(stdout);
    // A signal is reported ahead of a timeout, and either ahead of the search's own outcome.
    if (stopped || TerminationAsked()) {
        Complain("vellumor: ended by a signal");
        return 1;
    }
    if (timedOut) {
        Complain("vellumor: the search was stopped after " + std::to_string(call.timeout) + " s");
        return 1;
    }
    return Outcome(call, complete, failure, printer.PagesWithHits());
}

}  // namespace

// Looks at the raw arguments before they are parsed: "--find" and "--find=TEXT" match, "--finder"
// does not.
bool IsFindCall(const std::vector<std::string>& args) {
    return std::any_of(args.begin(), args.end(), [](const std::string& arg) {
        return arg == "--find" || arg.rfind("--find=", 0) == 0;
    });
}

int RunFind(const std::vector<std::string>& args) {
    const std::optional<FindCall> call = Parse(args);
    if (!call) return 2;
    namespace fs = std::filesystem;
    std::error_code error;
    // The form with an error code does not throw; a missing file comes back as a status that
    // exists() denies.
    const fs::file_status status = fs::status(fs::path(call->file), error);
    if (!fs::exists(status)) {
        Complain("File " + call->file + " does not exist.");
        return 1;
    }
    if (fs::is_directory(status)) {
        Complain(call->file + " is a folder, not a document.");
        return 1;
    }
    const ViewerSettings settings = ReadViewerSettings(ViewerSettingsFile());
    // A problem with the settings is only reported; the search goes on with the settings returned.
    if (!settings.problem.empty()) Complain("vellumor: " + settings.problem);
    // Declared outside the try block because Search still reads the file at unpacked.Path() and
    // refers to the index.
    UnpackedFile unpacked;
    common::postscript::DocumentIndex index;
    try {
        unpacked = UnpackedFile(fs::absolute(call->file).lexically_normal().string(),
                                settings.unpackedCap);
        index = common::postscript::IndexFile(unpacked.Path());
    } catch (const std::exception& failure) {
        Complain(failure.what());
        return 1;
    }
    if (QCoreApplication::instance()) OnTermination(QCoreApplication::instance(), [] {});

    // An absent --jobs arrives as 0 and becomes the number of cores, which may itself be 1, so the
    // tests below use `jobs` and not the option.
    const int jobs = call->jobs > 0 ? call->jobs : CoreCount();
    FinderOptions options;
    options.program = TGhostScript::RendererProgram();
    options.limits = settings.limits;
    options.processes = jobs;
    // One process takes a document whose pages cannot be taken alone, and --jobs 1 a whole
    // document too: the interpreter's own order, its prolog run once.
    std::optional<PageLayoutOfFile> layout;
    if (index.pageByPage && jobs > 1) layout = LayoutOf(index);
    // Said only when several jobs could have shared the pages; with one job the document is
    // searched in sequence anyway.
    if (!index.pageByPage && jobs > 1)
        Complain("vellumor: " + call->file + ": " +
                 (index.whyNot.empty() ? std::string("no page structure.") : index.whyNot) +
                 " Searched in sequence.");
    return Search(*call, unpacked.Path(), index, layout, options);
}

}  // namespace vellumor
