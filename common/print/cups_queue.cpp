#include "common/print/cups_queue.h"

#include <cups/cups.h>

#include <algorithm>
#include <stdexcept>

namespace common::print {

std::vector<std::string> QueueNames() {
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        if (!dests[i].instance && dests[i].name) names.emplace_back(dests[i].name);
    cupsFreeDests(count, dests);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::string QueueNameProblem(const std::string& name) {
    if (name.empty()) return "No printer queue is named.";
    if (name.size() > 127) return "\"" + name.substr(0, 40) + "...\" is too long for a queue name.";
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte == 0x7f || c == '/' || c == '#')
            return "\"" + name + "\" is no queue name: queue names hold no blanks, \"/\" or \"#\".";
    }
    return {};
}

namespace {

http_t* Connect() {
    return httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000,
                        nullptr);
}

}  // namespace

// A job's own connection: a job dropped halfway leaves no request open on a connection
// that another job would use.
struct QueueJob::Connection {
    http_t* http = nullptr;
    ~Connection() {
        if (http) httpClose(http);
    }
};

QueueJob::QueueJob(std::string queue, std::string title, int copies)
    : queue_(std::move(queue)),
      title_(std::move(title)),
      copies_(std::max(1, copies)),
      http_(std::make_unique<Connection>()) {}

QueueJob::~QueueJob() {
    if (id_ != 0 && open_) Cancel();
}

void QueueJob::Fail(const std::string& step) {
    const char* said = cupsLastErrorString();
    throw std::runtime_error("The printer queue \"" + queue_ + "\" " + step +
                             (said && *said ? std::string(": ") + said : std::string(".")));
}

void QueueJob::Start() {
    if (const std::string problem = QueueNameProblem(queue_); !problem.empty())
        throw std::runtime_error(problem);
    http_->http = Connect();
    if (!http_->http) {
        const char* said = cupsLastErrorString();
        throw std::runtime_error("The print spooler cannot be reached" +
                                 (said && *said ? std::string(": ") + said : std::string(".")));
    }
    // Asked first, as libcups does before a job, which then says no more than ENOENT's text.
    cups_dest_t* dest = cupsGetNamedDest(http_->http, queue_.c_str(), nullptr);
    if (!dest) throw std::runtime_error("There is no printer queue \"" + queue_ + "\".");
    cupsFreeDests(1, dest);
    cups_option_t* options = nullptr;
    int count = 0;
    if (copies_ > 1)
        count = cupsAddOption("copies", std::to_string(copies_).c_str(), count, &options);
    id_ = cupsCreateJob(http_->http, queue_.c_str(), title_.c_str(), count, options);
    cupsFreeOptions(count, options);
    if (id_ == 0) Fail("did not take the job");
    open_ = true;
    if (cupsStartDocument(http_->http, queue_.c_str(), id_, title_.c_str(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE)
        Fail("did not take the document");
}

void QueueJob::Write(std::string_view bytes) {
    if (bytes.empty()) return;
    if (cupsWriteRequestData(http_->http, bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE)
        Fail("stopped taking the document");
}

int QueueJob::Finish() {
    open_ = false;
    if (cupsFinishDocument(http_->http, queue_.c_str()) != IPP_STATUS_OK)
        Fail("did not take the document");
    return id_;
}

void QueueJob::Cancel() {
    if (id_ == 0) return;
    const int id = id_;
    id_ = 0;
    open_ = false;
    // The document's request may still be open on the job's connection: that one goes, and
    // a new one drops the job.
    if (http_->http) httpClose(http_->http);
    http_->http = nullptr;
    Connection other{Connect()};
    if (other.http) cupsCancelJob2(other.http, queue_.c_str(), id, 0);
}

}  // namespace common::print
