/*
 * Moves typed messages through pipes, whose reads and writes may stop anywhere, so whole frames
 * have to be put together again. SendMessage and ReceiveMessage loop until a frame is through,
 * while MessageBuffer takes chunks of any size through Feed and gives up whole frames from Next.
 * Payload fields carry no tags, so a reader has to call Int and Text in the order the writer
 * packed them.
 */
#include "common/render/render_protocol.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <unistd.h>

namespace common::render {

namespace {

constexpr std::size_t kHeader = 5;

void PutHeader(char* header, Msg type, std::uint32_t length) {
    header[0] = static_cast<char>(type);
    // The length goes out in the machine's own byte order, as Int's numbers do, so both ends must
    // run on the same kind of machine.
    std::memcpy(header + 1, &length, 4);
}

bool WriteAll(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = write(fd, bytes, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

bool ReadAll(int fd, char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t got = read(fd, bytes, count);
        if (got < 0 && errno == EINTR) continue;
        // Zero means the writing end is closed; a frame cut off midway therefore counts as a
        // failure too.
        if (got <= 0) return false;
        bytes += got;
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

PayloadWriter& PayloadWriter::Int(std::int64_t value) {
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
    return *this;
}

PayloadWriter& PayloadWriter::Text(std::string_view text) {
    // The size goes first as eight bytes, so "abc" takes 11 bytes and a text may hold zero bytes.
    Int(static_cast<std::int64_t>(text.size()));
    bytes_.append(text);
    return *this;
}

PayloadWriter& PayloadWriter::Raw(std::string_view bytes) {
    bytes_.append(bytes);
    return *this;
}

std::int64_t PayloadReader::Int() {
    std::int64_t value;
    if (in_.size() < sizeof value)
        throw std::runtime_error("A message of the render process is cut short");
    std::memcpy(&value, in_.data(), sizeof value);
    in_.remove_prefix(sizeof value);
    return value;
}

std::string PayloadReader::Text() {
    const std::int64_t size = Int();
    // Checked before anything is copied: substr alone would quietly return a shorter text.
    if (size < 0 || static_cast<std::uint64_t>(size) > in_.size())
        throw std::runtime_error("A message of the render process is cut short");
    std::string text(in_.substr(0, static_cast<std::size_t>(size)));
    in_.remove_prefix(static_cast<std::size_t>(size));
    return text;
}

std::size_t MessageBytes(std::size_t payloadBytes) {
    return kHeader + payloadBytes;
}

bool SendMessage(int fd, Msg type, std::string_view payload) {
    // The length field has 32 bits; a larger payload would be cut to a wrong length and the reader
    // would lose the frame boundaries.
    if (payload.size() > UINT32_MAX) return false;
    char header[kHeader];
    PutHeader(header, type, static_cast<std::uint32_t>(payload.size()));
    return WriteAll(fd, header, kHeader) && WriteAll(fd, payload.data(), payload.size());
}

bool ReceiveMessage(int fd, Message& message) {
    char header[kHeader];
    if (!ReadAll(fd, header, kHeader)) return false;
    std::uint32_t length;
    std::memcpy(&length, header + 1, 4);
    message.type = static_cast<Msg>(header[0]);
    message.payload.resize(length);
    return ReadAll(fd, message.payload.data(), length);
}

void MessageBuffer::Feed(const char* bytes, std::size_t count) {
    if (start_ > 0 && start_ == bytes_.size()) {
        bytes_.clear();
        start_ = 0;
    }
    bytes_.insert(bytes_.end(), bytes, bytes + count);
}

bool MessageBuffer::Next(Message& message) {
    const std::size_t available = bytes_.size() - start_;
    if (available < kHeader) return false;
    std::uint32_t length;
    std::memcpy(&length, bytes_.data() + start_ + 1, 4);
    // Nothing is consumed until the frame is whole: a payload of 10 bytes needs 15 here, and with
    // 14 the caller feeds more and asks again.
    if (available < kHeader + length) return false;
    message.type = static_cast<Msg>(bytes_[start_]);
    message.payload.assign(bytes_.data() + start_ + kHeader, length);
    start_ += kHeader + length;
    if (start_ == bytes_.size()) {
        bytes_.clear();
        start_ = 0;
    } else if (start_ > (16u << 20)) {
        // Keep the buffer from growing with everything read so far.
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    return true;
}

}  // namespace common::render
