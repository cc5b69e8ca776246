/*
 * Turns a host's calls into requests to one render process and that process's messages into Qt
 * signals. Each call goes through Queue to SendNext, which writes requests as the process has room
 * for them. The notifier calls Readable, which hands complete messages to Dispatch; an answer
 * there frees room and sends the next request. Once ended_ is set, new requests are dropped.
 */
#include "common/render/render_channel.h"

#include <QPointer>

#include <numeric>
#include <stdexcept>

namespace common::render {

RenderChannel::RenderChannel(const std::string& program, const RenderLimits& limits,
                             QObject* parent)
    : QObject(parent), process_(std::make_unique<RenderProcess>(program, limits)) {
    room_ = process_->RequestRoom();
    notifier_ = std::make_unique<QSocketNotifier>(process_->EventFd(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { Readable(); });
}

RenderChannel::~RenderChannel() {
    // The notifier watches a descriptor of the process, so it goes first.
    notifier_.reset();
    process_.reset();  // ends the process and removes its folder
}

void RenderChannel::Init(const std::vector<std::string>& arguments, int reduce) {
    PayloadWriter out;
    out.Int(static_cast<std::int64_t>(arguments.size()));
    for (const std::string& argument : arguments) out.Text(argument);
    // The receiver reads the count, that many texts, then the factor, and takes 1 when nothing
    // follows the texts.
    out.Int(reduce);
    Queue(Msg::Init, out.Bytes());
}

void RenderChannel::RunFile(const std::string& fullName) {
    Queue(Msg::Run, PayloadWriter().Text(fullName).Bytes());
}

void RenderChannel::RunBytes(std::string_view bytes, int firstPage) {
    // The document's bytes follow the page number without a length: the receiver takes all that
    // remains.
    std::string payload = PayloadWriter().Int(firstPage).Bytes();
    payload.append(bytes);
    Queue(Msg::RunBytes, std::move(payload));
}

void RenderChannel::Exit() {
    Queue(Msg::Exit, {});
}

void RenderChannel::Kill() {
    Silence();
    if (process_) process_->Kill();
}

void RenderChannel::Abandon() {
    Silence();
    if (process_) process_->Abandon();
}

// Setting ended_ makes Queue drop later requests and stops the loop in Readable when a slot called
// this from inside it.
void RenderChannel::Silence() {
    ended_ = true;
    queued_.clear();
    pending_ = 0;
    if (notifier_) notifier_->setEnabled(false);
}

void EndLater(std::unique_ptr<RenderChannel> channel, QObject* keeper) {
    if (!channel) return;
    channel->disconnect(keeper);
    channel->Kill();
    channel->setParent(keeper);
    channel.release()->deleteLater();
}

void RenderChannel::Queue(Msg type, std::string payload) {
    if (ended_) return;
    ++pending_;
    queued_.emplace_back(type, std::move(payload));
    SendNext();
}

void RenderChannel::SendNext() {
    // A request goes out before those ahead of it are answered only where the process's input
    // holds it beside them whole: the process reads one request after the other, and one
    // written while it still talks could fill both pipes.
    while (!queued_.empty() && !ended_) {
        const std::size_t bytes = MessageBytes(queued_.front().second.size());
        // Created's entry is 0 bytes, so a first request may go out before that answer. With room_
        // at 1000 and 600 bytes in flight, a request of 500 waits (1100 > 1000) until the 600 are
        // answered. With nothing in flight, a request of any size goes.
        const std::size_t inFlight = std::accumulate(sent_.begin(), sent_.end(), std::size_t{0});
        if (!sent_.empty() && inFlight + bytes > room_) return;
        auto [type, payload] = std::move(queued_.front());
        queued_.pop_front();
        sent_.push_back(bytes);
        process_->Send(type, payload);
    }
}

void RenderChannel::Readable() {
    // A slot may delete the channel during Dispatch; self is then null and no member may be
    // touched.
    QPointer<RenderChannel> self(this);
    // The result is kept until the loop is done, so that messages already received are delivered
    // before the end is reported.
    const bool open = process_->Pump();
    Message message;
    std::string failure;
    try {
        while (self && !ended_ && process_->Take(message)) Dispatch(message);
    } catch (const std::exception& error) {
        // A message that cannot be read: nothing after it can be trusted.
        failure = error.what();
    }
    if (!self || (ended_ && failure.empty())) return;
    if (open && failure.empty()) return;
    if (!failure.empty()) process_->Kill();
    // The state is settled before the signal, as a slot may call back into the channel or delete
    // it.
    ended_ = true;
    notifier_->setEnabled(false);
    queued_.clear();
    pending_ = 0;
    emit ended(failure.empty() ? process_->Ending() : failure);
}

void RenderChannel::Dispatch(const Message& message) {
    PayloadReader in(message.payload);
    switch (message.type) {
        case Msg::Output:
        case Msg::Error:
            emit text(message.type, message.payload);
            break;
        case Msg::Input:
            emit input(static_cast<int>(in.Int()));
            break;
        case Msg::DeviceOutput:
            emit deviceOutput(message.payload);
            break;
        case Msg::Size:
            break;
        case Msg::Page: {
            const int number = static_cast<int>(in.Int());
            emit page(number, CompressedPage::Deserialise(in.Rest()));
            break;
        }
        case Msg::Refused: {
            const int number = static_cast<int>(in.Int());
            emit refused(number, in.Text());
            break;
        }
        case Msg::Created:
        case Msg::Inited:
        case Msg::Ran:
        case Msg::Exited: {
            const int code = static_cast<int>(in.Int());
            std::string failure;
            int exitCode = 0;
            if (message.type == Msg::Created) failure = in.Text();
            if (message.type == Msg::Ran) exitCode = static_cast<int>(in.Int());
            // Requests are answered in the order they were sent, so the front entry belongs to
            // this answer.
            if (!sent_.empty()) sent_.pop_front();
            --pending_;
            SendNext();
            // Emitted last, with Pending() already lowered, because a slot may delete the channel.
            emit answered(message.type, code, exitCode, failure);
            break;
        }
        default:
            // Readable catches this, kills the process and reports the text through ended.
            throw std::runtime_error("The render process sent an unknown message");
    }
}

}  // namespace common::render
