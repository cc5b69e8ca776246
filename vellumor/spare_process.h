// A render process started before a document needs it, so that the next document opened page
// by page finds one up and initialised: what it was started with, and whether a pool may take
// it as its first process.
#pragma once

#include "common/render/render_channel.h"
#include "common/render/render_process.h"
#include "common/render/render_protocol.h"

#include <QObject>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vellumor {

// What a render process is started and initialised with; two processes started alike render
// alike, so a pool may take one started by someone else only when these are its own.
struct ProcessStart {
    std::string program;
    common::render::RenderLimits limits;
    std::vector<std::string> arguments;  // the interpreter's
    int reduce = 1;                      // supersampling factor (ReduceFactor)
    bool operator==(const ProcessStart&) const = default;
};

class SpareProcess : public QObject {
public:
    explicit SpareProcess(QObject* parent = nullptr) : QObject(parent) {}
    ~SpareProcess() override;
    SpareProcess(const SpareProcess&) = delete;
    SpareProcess& operator=(const SpareProcess&) = delete;

    // Starts a process with `start` (and the interpreter's initialisation, which goes on in
    // the background) unless the one held was started so; a different one ends. A process
    // that cannot start, or that fails or ends before it is taken, is simply no spare.
    void Start(const ProcessStart& start);
    // The process, still starting or ready, and the interpreter's text it has said so far,
    // when it was started with `start`; otherwise it ends and nothing is handed over.
    struct Taken {
        std::unique_ptr<common::render::RenderChannel> channel;
        std::vector<std::pair<common::render::Msg, std::string>> text;
    };
    Taken Take(const ProcessStart& start);
    // Ends the one held; its folder goes.
    void End();
    bool Held() const { return channel_ != nullptr; }
    // The interpreter held is initialised and waits.
    bool Ready() const { return channel_ && ready_; }
    // The process held, for tests; -1 when none.
    pid_t Pid() const { return channel_ ? channel_->Pid() : -1; }

private:
    void Drop();

    std::unique_ptr<common::render::RenderChannel> channel_;
    ProcessStart start_;
    bool ready_ = false;
    std::vector<std::pair<common::render::Msg, std::string>> text_;
};

}  // namespace vellumor
