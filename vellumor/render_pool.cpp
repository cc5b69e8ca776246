/*
 * Keeps page numbers moving from wanted_ to a worker's page or next and then out as signals. Want
 * fills the queue and starts processes through Spawn, Feed reads a page's bytes and sends them,
 * and the lambdas made in Connect count in drawn what comes back. Answered judges that count when
 * a run is over and feeds the worker again, while Ended puts back what a dead process had not
 * begun. Page by page, the preamble has to run in a process before any page, and SetLayout has to
 * come before Want where the layout is given later. Receivers may call back into the pool, so
 * stopped_ is tested again after signals.
 */
#include "vellumor/render_pool.h"

#include "platform/system_error.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace vellumor {

using common::render::CompressedPage;
using common::render::Msg;
using common::render::RenderChannel;

namespace {

// The pages the text device wrote: one <page> element each (a text of the page is escaped).
int PagesIn(const std::string& deviceText) {
    int count = 0;
    // The step of 6 is the length of "<page>", so the search resumes just behind the element
    // found: "<page>a</page><page>" counts 2.
    for (std::size_t at = 0; (at = deviceText.find("<page>", at)) != std::string::npos; at += 6)
        ++count;
    return count;
}

int OpenForReading(const std::string& fileName) {
    // Closed on exec, so that the render processes do not inherit the descriptor. Held open, it
    // goes on reading the same file even when another is renamed over its path; Reopen is what
    // moves to the new one.
    const int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("Cannot read " + fileName + ": " +
                                 platform::SystemErrorText(errno, platform::Language::English));
    return fd;
}

// What of a preamble the interpreter acts on, for comparing two: the comment lines it begins
// with (its header: title, creation date) do nothing. After the first line of code a line
// that starts with "%" may be inside a string, and counts.
std::string_view Acting(std::string_view preamble) {
    while (!preamble.empty() && preamble.front() == '%') {
        const std::size_t end = preamble.find_first_of("\r\n");
        if (end == std::string_view::npos) return {};
        // A CR LF pair is one line end. Removing only the CR would leave the LF in front, and the
        // loop would stop before the next comment line. "%!PS\r\n%%Title: a\n/x 1 def" comes out
        // as "/x 1 def"; a preamble of comments alone, without a final line end, comes out empty.
        const bool crlf =
            preamble[end] == '\r' && end + 1 < preamble.size() && preamble[end + 1] == '\n';
        preamble.remove_prefix(end + (crlf ? 2 : 1));
    }
    return preamble;
}

}  // namespace

// Both a spare and a process of the pool's own are described by these values, so an option that
// changes how a process starts belongs here too.
ProcessStart StartOf(const PoolOptions& options) {
    return {options.program, options.limits, options.arguments, options.reduce};
}

PageLayoutOfFile LayoutOf(const common::postscript::DocumentIndex& index) {
    PageLayoutOfFile layout;
    // The order is the order of execution, since the spans are later joined into one preamble.
    // Sections the document lacks are left out.
    for (const auto& range : {index.header, index.prolog, index.setup})
        if (!range.empty()) layout.preamble.push_back({range.begin, range.end});
    for (const auto& page : index.pages) layout.pages.push_back({page.range.begin, page.range.end});
    return layout;
}

// Starts no process: the first one comes with Want. The preamble is read here once and kept, as
// every process started later runs the same bytes.
RenderPool::RenderPool(const std::string& fileName, PageLayoutOfFile layout, PoolOptions options,
                       QObject* parent)
    : QObject(parent),
      fileName_(fileName),
      fd_(OpenForReading(fileName)),
      layout_(std::move(layout)),
      options_(std::move(options)) {
    // With a limit below 1 Want would never start a process.
    options_.processes = std::max(1, options_.processes);
    preamble_ = options_.lead;
    for (const Span& span : layout_.preamble) preamble_ += Read(span);
}

// laidOut_ is false before Spawn runs, which makes Spawn hold back the preamble; SetLayout sends
// it. Until then PageCount is 0, so Want drops every page it is given and the caller has to ask
// again afterwards.
RenderPool::RenderPool(const std::string& fileName, LayoutToCome, PoolOptions options,
                       QObject* parent)
    : QObject(parent),
      fileName_(fileName),
      fd_(OpenForReading(fileName)),
      laidOut_(false),
      options_(std::move(options)) {
    options_.processes = std::max(1, options_.processes);
    Spawn();
}

void RenderPool::SetLayout(PageLayoutOfFile layout) {
    layout_ = std::move(layout);
    preamble_ = options_.lead;
    for (const Span& span : layout_.preamble) preamble_ += Read(span);
    laidOut_ = true;
    // The process started by the constructor has not been sent its preamble. It need not have
    // finished starting, as requests wait in the channel; prologSent keeps the preamble from being
    // sent twice.
    for (auto& worker : workers_)
        if (!worker->prologSent) {
            worker->prologSent = true;
            worker->channel->RunBytes(preamble_, 0);
        }
}

// The process opens the file by its name, so fd_ stays -1 and no layout is read. The lead and the
// file are two runs with two answers, and leadRunning_ tells Answered that the first of them does
// not end the rendering.
RenderPool::RenderPool(const std::string& fileName, PoolOptions options, QObject* parent)
    : QObject(parent), fileName_(fileName), sequential_(true), options_(std::move(options)) {
    running_ = true;
    Spawn();
    if (!options_.lead.empty()) {
        leadRunning_ = true;
        workers_.back()->channel->RunBytes(options_.lead, 1);  // the file's pages count from 1
    }
    workers_.back()->channel->RunFile(fileName_);
}

RenderPool::~RenderPool() {
    Stop();
    if (fd_ >= 0) close(fd_);
}

// Everything that can fail or differ is settled on the new descriptor before a member changes, so
// after false or an exception the pool still serves the old file.
bool RenderPool::Reopen(const std::string& fileName, PageLayoutOfFile layout) {
    if (sequential_ || stopped_ || !laidOut_) return false;
    const int fd = OpenForReading(fileName);
    std::string preamble;
    try {
        for (const Span& span : layout.preamble) preamble += ReadFrom(fd, fileName, span);
    } catch (...) {
        close(fd);
        throw;
    }
    // A file saved again often differs only in its header's title or date, and that alone does not
    // cost the running processes.
    if (Acting(preamble) != Acting(preamble_)) {
        close(fd);
        return false;
    }
    // Collected first, because Remove erases from workers_ and would invalidate the loop.
    // Processes still running the preamble have page 0 and stay.
    std::vector<Worker*> onOldPages;
    for (const auto& worker : workers_)
        if (worker->page != 0) onOldPages.push_back(worker.get());
    for (Worker* worker : onOldPages) Remove(worker);
    close(fd_);
    fd_ = fd;
    fileName_ = fileName;
    // preamble_ keeps the old text, which acts the same, for processes started later. Pages wanted
    // or under way are forgotten without a signal, so the caller calls Want again.
    layout_ = std::move(layout);
    wanted_.clear();
    return true;
}

std::string RenderPool::Read(const Span& span) const {
    return ReadFrom(fd_, fileName_, span);
}

// Reads at explicit offsets with pread, so no file position is shared between calls. It returns
// the whole span or throws; an empty or reversed span gives an empty string.
std::string RenderPool::ReadFrom(int fd, const std::string& fileName, const Span& span) {
    std::string bytes;
    if (span.end <= span.begin) return bytes;
    bytes.resize(span.end - span.begin);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = pread(fd, bytes.data() + done, bytes.size() - done,
                                  static_cast<off_t>(span.begin + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0)
            throw std::runtime_error("Cannot read " + fileName + ": " +
                                     platform::SystemErrorText(errno, platform::Language::English));
        // Zero bytes means the end of the file lies before the span's end; without this the loop
        // would never finish.
        if (got == 0) throw std::runtime_error(fileName + " has become shorter");
        done += static_cast<std::size_t>(got);
    }
    return bytes;
}

// Does nothing in sequence or after Stop. Pages already sent ahead cannot be withdrawn, which is
// why a large `ahead` makes a new wish wait.
void RenderPool::Want(const std::vector<int>& pages) {
    if (sequential_ || stopped_) return;
    wanted_.clear();
    for (int page : pages) {
        if (page < 1 || page > PageCount()) continue;
        // A page some process renders or has queued is not sent again, and a number given twice is
        // queued once.
        const bool busy = std::any_of(workers_.begin(), workers_.end(), [page](const auto& w) {
            return w->page == page ||
                   std::find(w->next.begin(), w->next.end(), page) != w->next.end();
        });
        if (!busy && std::find(wanted_.begin(), wanted_.end(), page) == wanted_.end())
            wanted_.push_back(page);
    }
    for (auto& worker : workers_)
        if (worker->ready) Feed(*worker);
    // A process for each page that waits, up to the limit; each takes a while to start.
    int starting = 0;
    for (const auto& worker : workers_)
        if (!worker->ready) ++starting;
    // Processes still starting count against the waiting pages, so repeated calls do not start
    // more than needed. With 2 pages waiting, 1 process starting and a limit of 4, one more is
    // started.
    while (static_cast<int>(workers_.size()) < options_.processes &&
           starting < static_cast<int>(wanted_.size())) {
        Spawn();
        ++starting;
    }
}

// A worker on page 3 with 4 and 5 sent ahead, and 6 still in wanted_, makes 4. A process that is
// only running its preamble adds nothing.
int RenderPool::Outstanding() const {
    int busy = 0;
    for (const auto& worker : workers_)
        busy += (worker->page != 0 ? 1 : 0) + static_cast<int>(worker->next.size());
    return busy + static_cast<int>(wanted_.size());
}

// stopped_ is set first and never reset: Want, Feed and Reopen do nothing from then on. Clearing
// workers_ destroys the Worker objects, so a method that emitted a signal must test stopped_
// before touching its worker.
void RenderPool::Stop() {
    stopped_ = true;
    running_ = false;
    wanted_.clear();
    // All end at once, and are collected afterwards.
    for (auto& worker : workers_) worker->channel->SignalEnd();
    for (auto& worker : workers_) common::render::EndLater(std::move(worker->channel), this);
    workers_.clear();
}

void RenderPool::Leave() {
    for (auto& worker : workers_) {
        // Idle: its prolog has run and no page is being rendered.
        if (!worker->ready || worker->page != 0) continue;
        // Disconnected first, so that the end of an abandoned process does not reach Ended and
        // start another.
        worker->channel->disconnect(this);
        worker->channel->Abandon();
    }
    Stop();
}

std::vector<pid_t> RenderPool::Pids() const {
    std::vector<pid_t> pids;
    for (const auto& worker : workers_)
        if (worker->channel->Running()) pids.push_back(worker->channel->Pid());
    return pids;
}

void RenderPool::Spawn() {
    auto worker = std::make_unique<Worker>();
    if (options_.spare && !sequential_) {
        SpareProcess::Taken spare = options_.spare->Take(StartOf(options_));
        worker->channel = std::move(spare.channel);
        worker->early = std::move(spare.text);
    }
    // Cleared whether or not a spare was taken, so later starts do not ask again.
    options_.spare = nullptr;
    // A spare may still be starting: its Init is queued or on its way, and the prolog below
    // waits in the channel behind it, as for a process of the pool's own.
    const bool adopted = worker->channel != nullptr;
    if (!adopted)
        worker->channel = std::make_unique<RenderChannel>(options_.program, options_.limits);
    // Connected before Init is sent, since a signal emitted with no receiver connected is lost.
    Connect(*worker);
    if (!adopted) worker->channel->Init(options_.arguments, options_.reduce);
    // Page number 0 marks the preamble's run; the page handler passes on nothing with that number.
    if (!sequential_ && laidOut_) {
        worker->prologSent = true;
        worker->channel->RunBytes(preamble_, 0);
    }
    workers_.push_back(std::move(worker));
}

RenderPool::Worker* RenderPool::Find(const RenderChannel* channel) {
    for (auto& worker : workers_)
        if (worker->channel.get() == channel) return worker.get();
    return nullptr;
}

// The lambdas hold the Worker's address. It stays valid as workers_ grows, because the vector
// holds pointers and not the objects themselves.
void RenderPool::Connect(Worker& worker) {
    RenderChannel* channel = worker.channel.get();
    Worker* w = &worker;
    connect(channel, &RenderChannel::text, this, [this, w](Msg stream, const std::string& text) {
        PassEarlyText(*w);
        emit this->text(stream, text);
    });
    connect(channel, &RenderChannel::input, this, [this](int len) { emit input(len); });
    connect(channel, &RenderChannel::deviceOutput, this, [this, w](const std::string& bytes) {
        if (!options_.text) return;
        // Page by page the text is gathered until the run is answered, when its pages can be
        // counted. In sequence each complete page goes out at once, and drawn serves as its
        // number.
        if (!sequential_) {
            w->output += bytes;
            return;
        }
        w->pages.Feed(bytes);
        std::string one;
        while (w->pages.Next(one)) emit pageText(++w->drawn, one);
    });
    connect(channel, &RenderChannel::answered, this,
            [this, w](Msg request, int code, int exitCode, const std::string& failure) {
                Answered(w, request, code, exitCode, failure);
            });
    connect(channel, &RenderChannel::ended, this,
            [this, w](const std::string& how) { Ended(w, how); });
    connect(channel, &RenderChannel::page, this, [this, w](int number, const CompressedPage& page) {
        if (sequential_) {
            emit this->page(number, page);
            return;
        }
        // Only the first page of a section is passed on. A second still raises drawn to 2, which
        // Answered then reports as a mismatch.
        if (++w->drawn == 1 && number == w->page && number > 0) emit this->page(number, page);
    });
    connect(channel, &RenderChannel::refused, this, [this, w](int number, const std::string& why) {
        if (sequential_) {
            emit refused(number, why);
            return;
        }
        if (++w->drawn == 1 && number == w->page && number > 0) emit refused(number, why);
    });
}

void RenderPool::Answered(Worker* worker, Msg request, int code, int exitCode,
                          const std::string& failure) {
    PassEarlyText(*worker);
    // A process that cannot be created or initialised is removed and, unlike in Ended, no other is
    // started in its place.
    if (request == Msg::Created && code != 0) {
        Remove(worker);
        emit failed(failure + std::to_string(code));
        return;
    }
    if (request == Msg::Inited && code < 0) {
        Remove(worker);
        emit failed("ERROR: init_args: " + std::to_string(code));
        return;
    }
    if (request != Msg::Ran) return;
    if (sequential_ && leadRunning_) {
        leadRunning_ = false;  // the file's own run follows
        return;
    }
    if (sequential_) {
        running_ = false;
        Remove(worker);
        emit finished(exitCode == 0);  // a document's quit is no failure
        return;
    }
    // With text no pictures are counted, so the number of pages comes from the gathered output.
    if (options_.text) worker->drawn = PagesIn(worker->output);
    // The first run answered is the preamble's, as it is sent before any page; only now may the
    // worker be fed.
    if (!worker->ready) {
        worker->ready = true;
        worker->output.clear();
        if (worker->drawn > 0) {
            emit mismatch(0);  // the prolog drew a page of its own
            Stop();
            return;
        }
        Feed(*worker);
        return;
    }
    const int number = worker->page;
    const int drawn = worker->drawn;
    const std::string text = std::move(worker->output);
    // The process goes straight on to the next page sent ahead, so page and drawn must describe
    // that one before any signal goes out or more output arrives.
    worker->page = 0;
    if (!worker->next.empty()) {
        worker->page = worker->next.front();
        worker->next.pop_front();
    }
    worker->drawn = 0;
    worker->output.clear();
    // No page and an error refuses this page alone. No page without an error, or two pages, means
    // the sections are not what the layout says, and everything stops. One page followed by an
    // error counts as delivered.
    if (drawn == 0 && (code < 0 || exitCode != 0)) {
        emit refused(number, "The interpreter stopped on an error in the page");
    } else if (drawn != 1) {
        emit mismatch(number);
        Stop();
        return;
    } else if (options_.text) {
        emit pageText(number, text);
        if (stopped_) return;
    }
    // A receiver of the signals above may have called Stop, and the worker would then be gone.
    if (stopped_) return;
    Feed(*worker);
    if (Outstanding() == 0) emit finished(true);
}

// Fills one worker up to its page and `ahead` more. With ahead 2 and pages 1 to 4 wanted, it
// renders 1, holds 2 and 3, and leaves 4 to another worker. Only a worker that is ready may be
// passed, or the preamble's answer would meet a page already set.
void RenderPool::Feed(Worker& worker) {
    while (!wanted_.empty() && !stopped_ &&
           (worker.page == 0 || static_cast<int>(worker.next.size()) < options_.ahead)) {
        const int number = wanted_.front();
        wanted_.pop_front();
        if (worker.page == 0) {
            worker.page = number;
            worker.drawn = 0;
        } else {
            worker.next.push_back(number);
        }
        worker.channel->RunBytes(Read(layout_.pages[static_cast<std::size_t>(number - 1)]), number);
    }
}

// The page being rendered is refused and not tried again, so a page that brings the interpreter
// down cannot do so over and over. With 4 and 5 sent ahead and 6 waiting, wanted_ becomes 4, 5, 6.
// All this is taken from the worker before Remove destroys it.
void RenderPool::Ended(Worker* worker, const std::string& how) {
    PassEarlyText(*worker);
    // A page already delivered stays delivered: the process ended after drawing it.
    const int number = worker->drawn == 0 ? worker->page : 0;
    // The pages sent ahead are the next process's, first.
    wanted_.insert(wanted_.begin(), worker->next.begin(), worker->next.end());
    Remove(worker);
    const std::string message = "The interpreter ended unexpectedly (" + how + ")";
    if (sequential_) {
        running_ = false;
        emit failed(message);
        return;
    }
    if (number > 0) emit refused(number, message);
    emit failed(message);
    // Another process takes what is left.
    if (!stopped_ && !wanted_.empty()) {
        Spawn();
    } else if (!stopped_ && Outstanding() == 0) {
        emit finished(true);
    }
}

// The text is moved out before it is emitted, so a second call finds nothing and no line is passed
// on twice.
void RenderPool::PassEarlyText(Worker& worker) {
    // Said once the pool's own receivers are connected: a spare is taken inside the pool's
    // construction, and what it says next comes from the event loop.
    std::vector<std::pair<Msg, std::string>> early = std::move(worker.early);
    worker.early.clear();
    for (const auto& [stream, text] : early) emit this->text(stream, text);
}

// The channel is handed to EndLater and not destroyed here, because Remove can run inside a signal
// of that same channel. The worker pointer is invalid afterwards; one no longer in workers_ is
// ignored.
void RenderPool::Remove(Worker* worker) {
    const auto found = std::find_if(workers_.begin(), workers_.end(),
                                    [worker](const auto& w) { return w.get() == worker; });
    if (found == workers_.end()) return;
    common::render::EndLater(std::move((*found)->channel), this);
    workers_.erase(found);
}

}  // namespace vellumor
