// The framing of the render process's messages against a plain model: the stream read whole,
// one message after the other (a type byte, a 32-bit length, that many bytes), up to the
// first one cut short. MessageBuffer, fed the same stream in pieces of the sizes the input
// chooses, must hand out exactly those messages, each once it is whole; PayloadReader, asked
// for numbers and texts in any order, reads inside each payload or raises. The input: a
// count N, N piece sizes, then the stream.
#include "common/render/render_protocol.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using common::render::Message;
using common::render::MessageBuffer;
using common::render::Msg;
using common::render::PayloadReader;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

std::vector<Message> Model(const std::string& stream) {
    std::vector<Message> messages;
    std::size_t at = 0;
    while (stream.size() - at >= 5) {
        std::uint32_t length;
        std::memcpy(&length, stream.data() + at + 1, 4);
        if (stream.size() - at - 5 < length) break;
        messages.push_back({static_cast<Msg>(stream[at]), stream.substr(at + 5, length)});
        at += 5 + length;
    }
    return messages;
}

// Reads the payload as numbers and texts, as the bits of `order` say, to its end or an error.
void ReadPayload(const std::string& payload, unsigned order) {
    PayloadReader in(payload);
    std::size_t left = payload.size();
    try {
        for (int i = 0; !in.Rest().empty(); ++i) {
            if (order >> (i % 8) & 1) {
                const std::string text = in.Text();
                if (text.size() + 8 > left) Fail("a text longer than its payload");
            } else {
                in.Int();
            }
            if (in.Rest().size() >= left) Fail("a read that took nothing");
            left = in.Rest().size();
        }
    } catch (const std::runtime_error&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t pieces = data[0] % 8 + 1;
    if (size < 1 + pieces) return 0;
    std::vector<std::size_t> sizes(data + 1, data + 1 + pieces);
    const std::string stream(reinterpret_cast<const char*>(data) + 1 + pieces, size - 1 - pieces);
    const std::vector<Message> expected = Model(stream);

    MessageBuffer buffer;
    std::vector<Message> got;
    std::size_t fed = 0, expectedWhole = 0;
    for (std::size_t i = 0; fed < stream.size(); ++i) {
        const std::size_t n = std::min(sizes[i % pieces] + 1, stream.size() - fed);
        buffer.Feed(stream.data() + fed, n);
        fed += n;
        Message m;
        while (buffer.Next(m)) got.push_back(m);
        // Every message whole in what was fed so far is out, none more.
        expectedWhole = Model(stream.substr(0, fed)).size();
        if (got.size() != expectedWhole) Fail("a whole message held back, or one handed out early");
    }
    if (got.size() != expected.size()) Fail("not the messages of the stream");
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i].type != expected[i].type || got[i].payload != expected[i].payload)
            Fail("a message differs from the stream's");
        ReadPayload(got[i].payload, static_cast<unsigned>(i * 37 + size));
    }
    return 0;
}
