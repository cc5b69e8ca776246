// The messages between a program and its render process: one type byte, a 32-bit length and
// the payload, over a pipe each way. Numbers and texts in a payload are packed by
// PayloadWriter and read back by PayloadReader.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace common::render {

enum class Msg : char {
    // The host program asks.
    // Texts: the process's own arguments (its limits and folder), for a process started with
    // --await-limits ahead of its host; the first request it reads, before any other.
    Limits = 'l',
    Init = 'i',  // texts: the interpreter's arguments; int: the factor of supersampling
    Run = 'r',   // text: the document's full name
    // int: the number the first page it draws gets; then the bytes to run, as a continuation
    // of what ran before in this interpreter (a document's prolog, then one page's section).
    RunBytes = 'b',
    Exit = 'q',
    // The render process answers or reports.
    Created = 'C',  // int: result code; text: what failed
    Inited = 'I',   // int: result code
    Output = 'O',   // the interpreter's standard output, as it came
    Error = 'E',    // the interpreter's standard error, as it came
    Input = 'N',    // int: the length the interpreter asked for
    // What a device wrote to its output file "-" (the text device's pages), as it came; all
    // of a request's comes before its answer.
    DeviceOutput = 'T',
    Size = 'S',     // ints: width, height, raster, format
    Page = 'P',     // int: page number; the compressed page
    Refused = 'X',  // int: page number; text: why the page was not taken
    Ran = 'R',      // ints: result code, exit code
    Exited = 'Q',   // int: result code
};

struct Message {
    Msg type = Msg::Exited;
    std::string payload;
};

class PayloadWriter {
public:
    PayloadWriter& Int(std::int64_t value);
    PayloadWriter& Text(std::string_view text);
    PayloadWriter& Raw(std::string_view bytes);
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// Throws std::runtime_error when the payload ends early.
class PayloadReader {
public:
    explicit PayloadReader(std::string_view bytes) : in_(bytes) {}
    std::int64_t Int();
    std::string Text();
    std::string_view Rest() const { return in_; }

private:
    std::string_view in_;
};

// The bytes a message with `payloadBytes` takes in the pipe.
std::size_t MessageBytes(std::size_t payloadBytes);

// Writes one whole message, waiting as long as the pipe is full; false when the reading end
// is gone.
bool SendMessage(int fd, Msg type, std::string_view payload);

// Reads one whole message, waiting for it; false at the end of the pipe.
bool ReceiveMessage(int fd, Message& message);

// Gathers bytes as they arrive and hands out the whole messages among them.
class MessageBuffer {
public:
    void Feed(const char* bytes, std::size_t count);
    bool Next(Message& message);
    bool Empty() const { return start_ == bytes_.size(); }

private:
    std::vector<char> bytes_;
    std::size_t start_ = 0;
};

}  // namespace common::render
