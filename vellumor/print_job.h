// Printing a document from the viewer, without a window: what is printed (all pages, the page
// shown, a page list) cut out of the document by its page index, each byte as the document
// has it, and sent raw to a spooler queue or a printer port. The window and the batch job
// both print through here.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vellumor {

// Where a job goes: a port LPT1..LPT4 of the user's ports.ini, or a queue of the spooler.
struct PrintDestination {
    int port = 0;       // 1..4: that port; otherwise `queue`
    std::string queue;  // a queue's name, only ever a name
};

// "LPT1".."LPT4" (in any case) name the ports, anything else a queue.
PrintDestination NamedDestination(const std::string& name);
std::string DestinationName(const PrintDestination& destination);

enum class PagesToPrint { All, Shown, List };

struct PrintChoice {
    std::string file;  // the document as it was opened (a .ps.gz too), a full name
    PrintDestination destination;
    PagesToPrint pages = PagesToPrint::All;
    int shownPage = 1;     // PagesToPrint::Shown: the page shown, from 1
    std::string pageList;  // PagesToPrint::List: e.g. "1,5-9,11003"
    int copies = 1;
    std::string portsDir;  // the folder of ports.ini; empty: the user's
    // Why the document must print whole though its comments say it can be cut, as rendering
    // found (its pages do not follow them); empty when nothing was found.
    std::string wholeOnly;
    // What a compressed document may unpack to (UnpackedMB of the settings).
    std::uint64_t unpackedCap = std::uint64_t{1024} << 20;
};

struct PrintJob {
    std::string bytes;  // what the printer gets: the document, or header, prolog, setup, the
                        // chosen pages and trailer
    std::string title;  // the document's name, for the queue
    int pageCount = 0;  // the pages chosen; 0 for a whole document that gives no page count
};

// The job `choice` asks for. Raises std::runtime_error with a message for the user: the
// file can't be read or unpacked, the page list is wrong or names a page the document lacks,
// or only some pages are asked of a document that can't be cut page by page (it prints
// whole: the message says why, and that "All pages" prints it).
PrintJob MakePrintJob(const PrintChoice& choice);

struct SendHooks {
    std::function<void(int percent)> progress;  // of the bytes handed on
    std::function<bool()> endWanted;            // the user ends the run
};

// Sends `job` to `choice.destination`, `choice.copies` times (to a queue as one job with that
// many copies, to a port one after the other). Raises std::runtime_error (a queue that
// refuses the job, a port that can't be opened or a printer program that fails) with a
// message for the user. False when the user ended the run: a queue's job is cancelled then.
bool SendPrintJob(const PrintJob& job, const PrintChoice& choice, const SendHooks& hooks);

}  // namespace vellumor
