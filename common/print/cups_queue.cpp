/*
 * Lists the print spooler's queues and sends raw jobs to them, calling libcups through a table of
 * function pointers filled on first use. A job goes through Start, any number of Write calls and
 * then Finish; Start checks the name, connects, makes sure the queue exists, creates the job and
 * opens its one document. The later steps use the table unchecked, because a Start that succeeded
 * has found it complete. The job id and the open flag together decide whether the destructor
 * cancels. Listing treats a missing library as no queues, whereas a job raises an error for it.
 */
#include "common/print/cups_queue.h"

#include <cups/cups.h>
#include <dlfcn.h>

#include <algorithm>
#include <stdexcept>

namespace common::print {

namespace {

// libcups, loaded when a queue is first asked for: with the libraries it brings (TLS,
// Kerberos, service discovery) it took a third of the start-up of a program linked to it.
struct Cups {
    // The header gives only the types: decltype does not evaluate its operand, so none of these
    // fields makes the program link to libcups.
    decltype(&::cupsGetDests2) cupsGetDests2 = nullptr;
    decltype(&::cupsFreeDests) cupsFreeDests = nullptr;
    decltype(&::cupsGetNamedDest) cupsGetNamedDest = nullptr;
    decltype(&::cupsServer) cupsServer = nullptr;
    decltype(&::cupsEncryption) cupsEncryption = nullptr;
    decltype(&::cupsLastErrorString) cupsLastErrorString = nullptr;
    decltype(&::cupsAddOption) cupsAddOption = nullptr;
    decltype(&::cupsFreeOptions) cupsFreeOptions = nullptr;
    decltype(&::cupsCreateJob) cupsCreateJob = nullptr;
    decltype(&::cupsStartDocument) cupsStartDocument = nullptr;
    decltype(&::cupsWriteRequestData) cupsWriteRequestData = nullptr;
    decltype(&::cupsFinishDocument) cupsFinishDocument = nullptr;
    decltype(&::cupsCancelJob2) cupsCancelJob2 = nullptr;
    decltype(&::httpConnect2) httpConnect2 = nullptr;
    decltype(&::httpClose) httpClose = nullptr;
    decltype(&::ippPort) ippPort = nullptr;
    std::string missing;  // why the library is not there; empty when it is
};

// Function is deduced from the field, so the address is cast to the type the header declares. Only
// the first name not found is kept in missing.
template <typename Function>
void Resolve(void* handle, const char* name, Function& function, std::string& missing) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (!function && missing.empty()) missing = std::string("libcups.so.2 has no ") + name;
}

// The static is filled once, by the first caller, and a failure is kept as well: a library
// installed later is seen only after a restart. The handle is never closed, so the pointers stay
// valid.
const Cups& Library() {
    static const Cups cups = [] {
        Cups loaded;
        void* handle = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            // dlerror describes the latest failure and may return null, hence the fallback text;
            // an empty missing would pass for a loaded library.
            const char* why = dlerror();
            loaded.missing = why ? why : "libcups.so.2 cannot be loaded";
            return loaded;
        }
        Resolve(handle, "cupsGetDests2", loaded.cupsGetDests2, loaded.missing);
        Resolve(handle, "cupsFreeDests", loaded.cupsFreeDests, loaded.missing);
        Resolve(handle, "cupsGetNamedDest", loaded.cupsGetNamedDest, loaded.missing);
        Resolve(handle, "cupsServer", loaded.cupsServer, loaded.missing);
        Resolve(handle, "cupsEncryption", loaded.cupsEncryption, loaded.missing);
        Resolve(handle, "cupsLastErrorString", loaded.cupsLastErrorString, loaded.missing);
        Resolve(handle, "cupsAddOption", loaded.cupsAddOption, loaded.missing);
        Resolve(handle, "cupsFreeOptions", loaded.cupsFreeOptions, loaded.missing);
        Resolve(handle, "cupsCreateJob", loaded.cupsCreateJob, loaded.missing);
        Resolve(handle, "cupsStartDocument", loaded.cupsStartDocument, loaded.missing);
        Resolve(handle, "cupsWriteRequestData", loaded.cupsWriteRequestData, loaded.missing);
        Resolve(handle, "cupsFinishDocument", loaded.cupsFinishDocument, loaded.missing);
        Resolve(handle, "cupsCancelJob2", loaded.cupsCancelJob2, loaded.missing);
        Resolve(handle, "httpConnect2", loaded.httpConnect2, loaded.missing);
        Resolve(handle, "httpClose", loaded.httpClose, loaded.missing);
        Resolve(handle, "ippPort", loaded.ippPort, loaded.missing);
        return loaded;
    }();
    return cups;
}

// The library, or the reason why the spooler cannot be reached without it.
const Cups& Needed() {
    const Cups& cups = Library();
    if (!cups.missing.empty())
        throw std::runtime_error("The print spooler cannot be reached: " + cups.missing + ".");
    return cups;
}

}  // namespace

std::vector<std::string> QueueNames() {
    const Cups& cups = Library();
    if (!cups.missing.empty()) return {};
    cups_dest_t* dests = nullptr;
    const int count = cups.cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::vector<std::string> names;
    // An instance is a second set of options for the same queue: lp, lp/draft and hp give hp and
    // lp.
    for (int i = 0; i < count; ++i)
        if (!dests[i].instance && dests[i].name) names.emplace_back(dests[i].name);
    // The names are copies by now, so the list can go.
    cups.cupsFreeDests(count, dests);
    std::sort(names.begin(), names.end());
    // unique drops only neighbours that are equal, so the sort has to come first.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::string QueueNameProblem(const std::string& name) {
    if (name.empty()) return "No printer queue is named.";
    if (name.size() > 127) return "\"" + name.substr(0, 40) + "...\" is too long for a queue name.";
    for (const char c : name) {
        // As a signed char, a UTF-8 byte such as 0xC3 would be negative and count as a blank.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte == 0x7f || c == '/' || c == '#')
            return "\"" + name + "\" is no queue name: queue names hold no blanks, \"/\" or \"#\".";
    }
    return {};
}

namespace {

// Blocking, with 30 seconds to connect; null on failure. The caller owns the connection and must
// close it.
http_t* Connect(const Cups& cups) {
    return cups.httpConnect2(cups.cupsServer(), cups.ippPort(), nullptr, AF_UNSPEC,
                             cups.cupsEncryption(), 1, 30000, nullptr);
}

}  // namespace

// A job's own connection: a job dropped halfway leaves no request open on a connection
// that another job would use.
struct QueueJob::Connection {
    http_t* http = nullptr;
    ~Connection() {
        // Without a connection the library may not be loaded either, and httpClose would then be a
        // null pointer.
        if (http) Library().httpClose(http);
    }
};

// Contacts nothing yet. A copy count of 0 or less becomes 1, and http_ is filled here so that the
// other methods need to test only the connection inside it.
QueueJob::QueueJob(std::string queue, std::string title, int copies)
    : queue_(std::move(queue)),
      title_(std::move(title)),
      copies_(std::max(1, copies)),
      http_(std::make_unique<Connection>()) {}

QueueJob::~QueueJob() {
    if (id_ != 0 && open_) Cancel();
}

// Needs the library loaded, so it is called only after Start has got past Needed. A null or empty
// text from libcups leaves the sentence ending in a full stop.
void QueueJob::Fail(const std::string& step) {
    const char* said = Library().cupsLastErrorString();
    throw std::runtime_error("The printer queue \"" + queue_ + "\" " + step +
                             (said && *said ? std::string(": ") + said : std::string(".")));
}

void QueueJob::Start() {
    if (const std::string problem = QueueNameProblem(queue_); !problem.empty())
        throw std::runtime_error(problem);
    const Cups& cups = Needed();
    http_->http = Connect(cups);
    if (!http_->http) {
        const char* said = cups.cupsLastErrorString();
        throw std::runtime_error("The print spooler cannot be reached" +
                                 (said && *said ? std::string(": ") + said : std::string(".")));
    }
    // Asked first, as libcups does before a job, which then says no more than ENOENT's text.
    cups_dest_t* dest = cups.cupsGetNamedDest(http_->http, queue_.c_str(), nullptr);
    if (!dest) throw std::runtime_error("There is no printer queue \"" + queue_ + "\".");
    cups.cupsFreeDests(1, dest);
    cups_option_t* options = nullptr;
    int count = 0;
    // For 3 copies, count becomes 1 and options points to a new array; for a single copy nothing
    // is sent and both stay empty.
    if (copies_ > 1)
        count = cups.cupsAddOption("copies", std::to_string(copies_).c_str(), count, &options);
    id_ = cups.cupsCreateJob(http_->http, queue_.c_str(), title_.c_str(), count, options);
    // Freed before the id is tested, because Fail throws and would leak the options.
    cups.cupsFreeOptions(count, options);
    if (id_ == 0) Fail("did not take the job");
    // Set before the document is started: if that fails, the destructor finds an open job and
    // cancels it.
    open_ = true;
    // CONTINUE means the spooler is waiting for data; the final 1 marks this as the job's last
    // document.
    if (cups.cupsStartDocument(http_->http, queue_.c_str(), id_, title_.c_str(), CUPS_FORMAT_RAW,
                               1) != HTTP_STATUS_CONTINUE)
        Fail("did not take the document");
}

void QueueJob::Write(std::string_view bytes) {
    if (bytes.empty()) return;
    // A job writes only once Start has loaded the library.
    if (Library().cupsWriteRequestData(http_->http, bytes.data(), bytes.size()) !=
        HTTP_STATUS_CONTINUE)
        Fail("stopped taking the document");
}

int QueueJob::Finish() {
    open_ = false;
    if (Library().cupsFinishDocument(http_->http, queue_.c_str()) != IPP_STATUS_OK)
        Fail("did not take the document");
    // The id stays set, so an explicit Cancel can still ask for the job to be dropped, while the
    // destructor leaves it alone.
    return id_;
}

void QueueJob::Cancel() {
    if (id_ == 0) return;
    // The id is cleared first, which makes a second Cancel do nothing.
    const int id = id_;
    id_ = 0;
    open_ = false;
    // The document's request may still be open on the job's connection: that one goes, and
    // a new one drops the job.
    const Cups& cups = Library();
    if (http_->http) cups.httpClose(http_->http);
    // Keeps the Connection's destructor from closing it a second time.
    http_->http = nullptr;
    Connection other{Connect(cups)};
    // Raises nothing when the spooler cannot be reached. The 0 cancels the job without purging it.
    if (other.http) cups.cupsCancelJob2(other.http, queue_.c_str(), id, 0);
}

}  // namespace common::print
