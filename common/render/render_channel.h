// One render process driven by events, for a host with an event loop: requests go out in
// order, ahead of the answers to those before them where the process's input holds them (the
// process reads the next as soon as it has answered the last), and what the process says
// comes back as signals while the loop runs
// (a socket notifier on its pipe; the pipe's end is the process's end). Nothing waits.
//
// Use: make a channel (it starts the process and creates the library instance), Init with
// InterpreterArguments(...), then RunFile(name) or RunBytes(bytes, firstPage); each page
// arrives as `page` (CompressedPage::Expand() gives its QImage), each request is answered by
// `answered` after everything it caused.
#pragma once

#include "common/render/page_store.h"
#include "common/render/render_process.h"
#include "common/render/render_protocol.h"

#include <QObject>
#include <QSocketNotifier>

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace common::render {

class RenderChannel : public QObject {
    Q_OBJECT

public:
    // Starts `program` in its render mode; throws std::runtime_error when it cannot.
    RenderChannel(const std::string& program, const RenderLimits& limits,
                  QObject* parent = nullptr);
    ~RenderChannel() override;

    // `reduce`: the pages come at that factor of the resolution and are reduced to it
    // (ReduceFactor of the settings the arguments were made from).
    void Init(const std::vector<std::string>& arguments, int reduce = 1);
    // The document's full name; the render process makes its folder the current one.
    void RunFile(const std::string& fullName);
    // `bytes` run as a continuation of what ran before; the pages they draw are numbered from
    // `firstPage` on.
    void RunBytes(std::string_view bytes, int firstPage);
    void Exit();
    // Ends the process at once; no signal follows.
    void Kill();
    // Kill for a process that waits for a request, in a program about to exit
    // (RenderProcess::Abandon).
    void Abandon();
    // The first half of Kill for several channels at once (RenderProcess::SignalEnd).
    void SignalEnd() {
        if (process_) process_->SignalEnd();
    }

    // Requests sent or queued and not yet answered (the instance's creation counts).
    int Pending() const { return pending_; }
    bool Running() const { return process_ && process_->Running() && !ended_; }
    pid_t Pid() const { return process_ ? process_->Pid() : -1; }
    const RenderProcess& Process() const { return *process_; }

signals:
    // `request` is Created, Inited, Ran or Exited; `failure` names what Create could not do.
    void answered(common::render::Msg request, int code, int exitCode, const std::string& failure);
    // Output or Error: the interpreter's text as it came.
    void text(common::render::Msg stream, const std::string& text);
    void input(int len);
    // What the device wrote to its output file "-" (TextArguments: the pages' text).
    void deviceOutput(const std::string& bytes);
    void page(int number, const common::render::CompressedPage& page);
    void refused(int number, const std::string& why);
    // The process ended without being asked to; `how`: "signal 9 (Killed)", "exit status 1".
    void ended(const std::string& how);

private:
    void Queue(Msg type, std::string payload);
    // No more requests, answers or signals.
    void Silence();
    void SendNext();
    void Readable();
    void Dispatch(const Message& message);

    std::unique_ptr<RenderProcess> process_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::deque<std::pair<Msg, std::string>> queued_;
    // The sizes of the requests sent and not yet answered (at first: none for Created).
    std::deque<std::size_t> sent_{0};
    std::size_t room_ = 0;
    int pending_ = 1;
    bool ended_ = false;
};

// Ends the channel's process now and deletes the channel once the event loop has returned to
// it, as it may be inside one of its own signals; `keeper`, whose connections go at once,
// deletes it at the latest, should no event loop run again.
void EndLater(std::unique_ptr<RenderChannel> channel, QObject* keeper);

}  // namespace common::render
