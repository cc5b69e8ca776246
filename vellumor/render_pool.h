// The render processes of one open document. A document that can be rendered page by page
// runs its prolog and setup once in each process and then each page asked for by its byte
// range, in several processes at once; one that cannot runs whole, in one process, its pages
// arriving in order. Driven by events: requests go out as processes become free, results come
// back as signals while the event loop runs.
#pragma once

#include "common/postscript/page_index.h"
#include "common/render/page_store.h"
#include "common/render/page_text.h"
#include "common/render/render_channel.h"
#include "common/render/render_process.h"
#include "vellumor/batch_call.h"
#include "vellumor/spare_process.h"

#include <QObject>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace vellumor {

// Bytes of the document, [begin, end).
struct Span {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
};

// What the pool needs of a document's structure: what precedes the pages (header, prolog,
// setup, run once) and each page's section.
struct PageLayoutOfFile {
    std::vector<Span> preamble;
    std::vector<Span> pages;  // page n is pages[n - 1]
};

// The sections of an indexed document: header, prolog and setup before the pages.
PageLayoutOfFile LayoutOf(const common::postscript::DocumentIndex& index);

struct PoolOptions {
    std::string program;  // the executable started in its render mode
    common::render::RenderLimits limits;
    std::vector<std::string> arguments;  // the interpreter's
    int processes = 1;                   // at most, page by page
    // Page by page: pages each process is sent beyond the one it renders, so that it never
    // waits for the next; 0 where a new wish must be served at once (the window).
    int ahead = 0;
    int reduce = 1;  // supersampling factor (ReduceFactor)
    // PostScript of the viewer's own run before the document (an EPS file's page size).
    std::string lead;
    // The pages' text (arguments: TextArguments) instead of their pictures: each page comes
    // as `pageText`, none as `page`.
    bool text = false;
    // Offered as the first process page by page: taken when it was started as the pool would
    // start its own (StartOf), ended otherwise. Not owned; only the first start asks it.
    SpareProcess* spare = nullptr;
};

// How the pool starts and initialises its processes.
ProcessStart StartOf(const PoolOptions& options);

class RenderPool : public QObject {
    Q_OBJECT

public:
    // Page by page: `layout` has the document's sections. Throws std::runtime_error when the
    // file cannot be read.
    RenderPool(const std::string& fileName, PageLayoutOfFile layout, PoolOptions options,
               QObject* parent = nullptr);
    // In sequence: the whole file in one process, started at once.
    RenderPool(const std::string& fileName, PoolOptions options, QObject* parent = nullptr);
    // Page by page, the sections to come (SetLayout) while the document is still being
    // indexed: one process starts at once, so that its start and the index overlap.
    struct LayoutToCome {};
    RenderPool(const std::string& fileName, LayoutToCome, PoolOptions options,
               QObject* parent = nullptr);
    void SetLayout(PageLayoutOfFile layout);
    ~RenderPool() override;
    // Page by page: the document's file read again (it changed on disk) with `layout`. When
    // its header, prolog and setup are the ones the processes have run, they stay and take
    // its pages (those rendering a page of the old file end), and true; false when they
    // differ, and nothing changed. Throws std::runtime_error when the file cannot be read.
    bool Reopen(const std::string& fileName, PageLayoutOfFile layout);

    bool Sequential() const { return sequential_; }
    int PageCount() const { return static_cast<int>(layout_.pages.size()); }
    // Page by page: the pages to render, the most wanted first; replaces the earlier wish
    // (pages being rendered go on). Pages out of range are left out.
    void Want(const std::vector<int>& pages);
    // Pages wanted and not yet delivered, those being rendered included.
    int Outstanding() const;
    bool Idle() const { return Outstanding() == 0 && !running_; }
    // Ends every process at once; no signal follows.
    void Stop();
    // Stop for a program about to exit: the system's teardown of the processes that wait for
    // a request is not waited for (RenderProcess::Abandon).
    void Leave();
    // The processes alive, for tests.
    std::vector<pid_t> Pids() const;

signals:
    void page(int number, const common::render::CompressedPage& page);
    // With PoolOptions::text: the text device's output for the page, one <page> element.
    void pageText(int number, const std::string& deviceText);
    void refused(int number, const std::string& why);
    void text(common::render::Msg stream, const std::string& text);
    void input(int len);
    // Page by page: a page's section drew no page or more than one, so the structure does not
    // hold; nothing more is rendered.
    void mismatch(int number);
    // A process could not start, or ended on its own: `message` says why. In sequence the
    // rendering is over; page by page the page it was on is refused and another process
    // takes the rest.
    void failed(const std::string& message);
    // In sequence: the run ended, `done` when the interpreter ended without an error. Page by
    // page: every page wanted is delivered.
    void finished(bool done);

private:
    struct Worker {
        std::unique_ptr<common::render::RenderChannel> channel;
        bool ready = false;                      // its prolog has run
        bool prologSent = false;                 // its prolog was asked for
        int page = 0;                            // being rendered
        std::deque<int> next;                    // sent ahead (PoolOptions::ahead)
        int drawn = 0;                           // pages its section drew
        std::string output;                      // the text device's, for the page being rendered
        common::render::PageTextSplitter pages;  // in sequence: the text device's pages
        // A spare's text from before it was taken, passed on before anything it says next.
        std::vector<std::pair<common::render::Msg, std::string>> early;
    };

    void Spawn();
    void Answered(Worker* worker, common::render::Msg request, int code, int exitCode,
                  const std::string& failure);
    void Ended(Worker* worker, const std::string& how);
    void Feed(Worker& worker);
    void Remove(Worker* worker);
    void PassEarlyText(Worker& worker);
    std::string Read(const Span& span) const;
    static std::string ReadFrom(int fd, const std::string& fileName, const Span& span);
    Worker* Find(const common::render::RenderChannel* channel);
    void Connect(Worker& worker);

    std::string fileName_;
    int fd_ = -1;
    bool sequential_ = false;
    bool running_ = false;  // in sequence: the run goes on
    bool stopped_ = false;
    bool laidOut_ = true;       // the sections are known
    bool leadRunning_ = false;  // in sequence: the lead's answer is still to come
    PageLayoutOfFile layout_;
    PoolOptions options_;
    std::string preamble_;
    std::vector<std::unique_ptr<Worker>> workers_;
    std::deque<int> wanted_;
};

}  // namespace vellumor
