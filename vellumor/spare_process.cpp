#include "vellumor/spare_process.h"

#include <stdexcept>

namespace vellumor {

using common::render::Msg;
using common::render::RenderChannel;

SpareProcess::~SpareProcess() {
    End();
}

void SpareProcess::Start(const ProcessStart& start) {
    if (channel_ && start == start_) return;
    End();
    try {
        channel_ = std::make_unique<RenderChannel>(start.program, start.limits);
    } catch (const std::runtime_error&) {
        return;  // a document opened later starts its own and says why it cannot
    }
    start_ = start;
    ready_ = false;
    RenderChannel* channel = channel_.get();
    connect(channel, &RenderChannel::text, this,
            [this](Msg stream, const std::string& text) { text_.emplace_back(stream, text); });
    connect(channel, &RenderChannel::answered, this,
            [this](Msg request, int code, int, const std::string&) {
                if ((request == Msg::Created && code != 0) || (request == Msg::Inited && code < 0))
                    Drop();
                else if (request == Msg::Inited)
                    ready_ = true;
            });
    connect(channel, &RenderChannel::ended, this, [this](const std::string&) { Drop(); });
    channel->Init(start.arguments, start.reduce);
}

SpareProcess::Taken SpareProcess::Take(const ProcessStart& start) {
    Taken taken;
    if (!channel_ || start != start_ || !channel_->Running()) {
        End();
        return taken;
    }
    channel_->disconnect(this);
    taken.channel = std::move(channel_);
    taken.text = std::move(text_);
    text_.clear();
    return taken;
}

void SpareProcess::End() {
    if (!channel_) return;
    channel_->disconnect(this);
    channel_.reset();  // ends the process and removes its folder
    text_.clear();
}

void SpareProcess::Drop() {
    // Called from inside the channel's own signal: it is deleted once that has returned.
    common::render::EndLater(std::move(channel_), this);
    text_.clear();
}

}  // namespace vellumor
