/*
 * Cuts the wanted pages out of a document in memory and hands the resulting bytes to a spooler
 * queue or a printer port. MakePrintJob comes first and does the unpacking, reading and selecting;
 * SendPrintJob then takes its result and chooses the route by the port number. Both routes pass
 * the bytes through HandOn, which reports progress and looks for the user's end between pieces.
 * Failures found here are raised as std::runtime_error with text for the user, whereas a run the
 * user ended is a plain false.
 */
#include "vellumor/print_job.h"

#include "common/core/buf_file.h"
#include "common/postscript/page_index.h"
#include "common/print/cups_queue.h"
#include "common/print/output.h"
#include "vellumor/batch.h"
#include "vellumor/unpacked_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace vellumor {

namespace {

namespace ps = common::postscript;

// Handed on in pieces of this size, so that progress and the user's end come between them.
constexpr std::size_t kPiece = std::size_t{64} << 10;

// Reads `path` but names `shownName` in the message, so the user sees the document's own name and
// not that of an unpacked copy. An empty file is no error: it sets the fail bit of `bytes`, not of
// `in`, and gives an empty string.
std::string ReadWhole(const std::string& path, const std::string& shownName) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    if (in) bytes << in.rdbuf();
    if (!in || in.bad()) {
        // Taken before the message is put together, because allocating strings may change errno.
        const int code = errno;
        throw std::runtime_error("Cannot read " + shownName + ": " +
                                 (code != 0 ? std::strerror(code) : "read error"));
    }
    return std::move(bytes).str();
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The pages `choice` asks for, from 1.
std::vector<int> ChosenPages(const PrintChoice& choice) {
    if (choice.pages == PagesToPrint::Shown) return {choice.shownPage};
    // Only the form of the list is judged here; whether its pages exist is checked in MakePrintJob
    // once the count is known.
    const std::optional<std::vector<int>> pages = ParsePageList(choice.pageList);
    if (!pages)
        throw std::runtime_error("\"" + choice.pageList +
                                 "\" is no list of pages: give page numbers and ranges such as "
                                 "1,5-9,11003.");
    return *pages;
}

}  // namespace

PrintDestination NamedDestination(const std::string& name) {
    PrintDestination destination;
    // Port 0 means "no port": "LPT2" gives port 2 and an empty queue, while any name that is no
    // port is kept unchanged as the queue.
    destination.port = common::print::PortNumber(name);
    if (destination.port == 0) destination.queue = name;
    return destination;
}

std::string DestinationName(const PrintDestination& destination) {
    return common::print::IsPort(destination.port) ? "LPT" + std::to_string(destination.port)
                                                   : destination.queue;
}

PrintJob MakePrintJob(const PrintChoice& choice) {
    // Validated before anything is read: a wrong list is told as such whatever the file.
    std::vector<int> pages;
    if (choice.pages != PagesToPrint::All) pages = ChosenPages(choice);

    // Declared outside the try block because its path is still read after it.
    UnpackedFile unpacked;
    try {
        unpacked = UnpackedFile(choice.file, choice.unpackedCap);
    } catch (const std::exception& failure) {
        // Whatever kind of exception unpacking raises, callers get the std::runtime_error they are
        // promised, with the same text.
        throw std::runtime_error(failure.what());
    }
    PrintJob job;
    job.title = BaseName(choice.file);
    std::string bytes = ReadWhole(unpacked.Path(), choice.file);
    const ps::DocumentIndex index = ps::IndexDocument(bytes);
    const int count = static_cast<int>(index.pages.size());
    // Returns before the checks below, so a document that can't be cut still prints whole. The
    // count is taken before the bytes are moved away.
    if (choice.pages == PagesToPrint::All) {
        job.pageCount = count;
        job.bytes = std::move(bytes);
        return job;
    }
    // Either the index or the rendering can rule out cutting. The index's reason is told first,
    // and a fixed text stands in when it is empty.
    if (!index.pageByPage || !choice.wholeOnly.empty()) {
        const std::string why = !index.pageByPage ? index.whyNot : choice.wholeOnly;
        throw std::runtime_error(BaseName(choice.file) +
                                 " can only be printed whole, not page by page: " +
                                 (why.empty() ? std::string("its pages are not marked.") : why) +
                                 " Choose \"All pages\" to print it.");
    }
    // All pages are checked before any is written. With "1,5-9,13" and 12 pages the job fails at
    // 13, and the step down to indices below can't leave the index.
    for (const int page : pages)
        if (page < 1 || page > count)
            throw std::runtime_error("There is no page " + std::to_string(page) + " in " +
                                     BaseName(choice.file) + " (" + std::to_string(count) +
                                     (count == 1 ? " page)." : " pages)."));
    std::vector<int> indices;
    indices.reserve(pages.size());
    for (const int page : pages) indices.push_back(page - 1);
    ps::WritePageSelection(bytes, index, indices,
                           [&](std::string_view part) { job.bytes += part; });
    job.pageCount = static_cast<int>(pages.size());
    return job;
}

namespace {

// Hands on `bytes` in pieces through `write`, reporting progress over `copies` times the
// bytes; false as soon as the user ends the run.
bool HandOn(const std::string& bytes, int copy, int copies, const SendHooks& hooks,
            const std::function<void(std::string_view)>& write) {
    // A double, so that bytes times copies can't overflow. Two copies of 102400 bytes go in pieces
    // of 65536 and 36864 and report 32, 50, 82 and 100 percent.
    const double total = static_cast<double>(bytes.size()) * copies;
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
        if (hooks.endWanted && hooks.endWanted()) return false;
        write(std::string_view(bytes).substr(at, kPiece));
        if (hooks.progress) {
            const double done = static_cast<double>(bytes.size()) * copy +
                                static_cast<double>(std::min(at + kPiece, bytes.size()));
            hooks.progress(static_cast<int>(done * 100 / std::max(total, 1.0)));
        }
    }
    return true;
}

bool SendToQueue(const PrintJob& job, const std::string& queue, int copies,
                 const SendHooks& hooks) {
    // The spooler makes the copies, so the bytes are handed on once and the progress counts one
    // pass.
    common::print::QueueJob sent(queue, job.title, copies);
    sent.Start();
    if (!HandOn(job.bytes, 0, 1, hooks, [&](std::string_view piece) { sent.Write(piece); })) {
        sent.Cancel();
        return false;
    }
    sent.Finish();
    return true;
}

bool SendToPort(const PrintJob& job, const PrintChoice& choice, const SendHooks& hooks) {
    common::print::OutputTarget target;
    target.printer = choice.destination.port;
    target.portsDir = choice.portsDir;
    target.language = platform::Language::English;
    common::print::PrintOutput output(target);
    output.Prepare();
    // A port that names the document itself would be emptied before the job is written into
    // it: what is kept of the document would be the pages chosen, at best.
    if (output.IsOutput(choice.file))
        throw std::runtime_error(BaseName(choice.file) + " is the file of " +
                                 DestinationName(choice.destination) +
                                 " itself: printing it there would overwrite it.");
    common::TBufFile& file = output.File();
    // The file gets the same hook as HandOn, so the user's end may also surface as an exception
    // from a write; the catch block tells it from a failure by EndedByUser.
    if (hooks.endWanted) file.endWanted = hooks.endWanted;
    output.EnsureOpen();
    bool whole = true;
    try {
        for (int copy = 0; copy < choice.copies && whole; ++copy)
            whole = HandOn(job.bytes, copy, choice.copies, hooks, [&](std::string_view piece) {
                common::BufWrite(file, piece.data(), piece.size());
            });
    } catch (const std::exception&) {
        if (output.EndedByUser()) {
            output.Close();
            return false;
        }
        // A printer program that ended early shows as a broken pipe: how it ended says more.
        const std::string closing = output.Close();
        if (!closing.empty()) throw std::runtime_error(closing);
        throw;
    }
    // Closed before the outcome is judged, and the user's end is asked first: a problem that
    // closing reports after it raises no error.
    const std::string problem = output.Close();
    if (!whole || output.EndedByUser()) return false;
    if (!problem.empty()) throw std::runtime_error(problem);
    return true;
}

}  // namespace

bool SendPrintJob(const PrintJob& job, const PrintChoice& choice, const SendHooks& hooks) {
    const int copies = std::max(1, choice.copies);
    if (common::print::IsPort(choice.destination.port)) {
        // SendToPort reads the copies from the choice, both for its loop and for the progress, so
        // it gets one with at least 1.
        PrintChoice once = choice;
        once.copies = copies;
        return SendToPort(job, once, hooks);
    }
    return SendToQueue(job, choice.destination.queue, copies, hooks);
}

}  // namespace vellumor
