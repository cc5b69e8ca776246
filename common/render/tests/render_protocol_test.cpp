#include "common/render/render_protocol.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace common::render {
namespace {

using namespace std::string_literals;

// The two ends of a pipe, closed when the test is done with them.
struct Pipe {
    Pipe() { EXPECT_EQ(::pipe2(fds.data(), O_CLOEXEC), 0); }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    void CloseRead() { Close(fds[0]); }
    void CloseWrite() { Close(fds[1]); }
    static void Close(int& fd) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    int read() const { return fds[0]; }
    int write() const { return fds[1]; }
    std::array<int, 2> fds{-1, -1};
};

// The framing of one message as it goes over the pipe: type, length (host order), payload.
std::string Frame(Msg type, const std::string& payload) {
    const auto length = static_cast<std::uint32_t>(payload.size());
    std::string bytes(1, static_cast<char>(type));
    bytes.append(reinterpret_cast<const char*>(&length), 4);
    return bytes + payload;
}

struct Sample {
    Msg type;
    std::string payload;
};

const std::vector<Sample>& Samples() {
    static const std::vector<Sample> samples = {
        {Msg::Exit, ""},
        {Msg::Output, "GPL Ghostscript\n"},
        {Msg::Error, "\0\xff\r\n binary"s},
        {Msg::Page, PayloadWriter().Int(7).Raw(std::string(3 << 20, 'x')).Bytes()},  // > a pipe
        {Msg::Refused, PayloadWriter().Int(2).Text("too large").Bytes()},
    };
    return samples;
}

TEST(RenderProtocol, MessagesComeThroughAPipeWholeAndInOrder) {
    Pipe pipe;
    std::thread writer([&] {
        for (const Sample& s : Samples()) EXPECT_TRUE(SendMessage(pipe.write(), s.type, s.payload));
        pipe.CloseWrite();
    });
    for (const Sample& s : Samples()) {
        Message m;
        ASSERT_TRUE(ReceiveMessage(pipe.read(), m));
        EXPECT_EQ(m.type, s.type);
        EXPECT_EQ(m.payload, s.payload);
    }
    Message end;
    EXPECT_FALSE(ReceiveMessage(pipe.read(), end)) << "the end of the pipe";
    writer.join();
}

TEST(RenderProtocol, AMessageCutShortIsNoMessage) {
    const std::string whole = Frame(Msg::Output, "some output");
    for (const std::size_t cut :
         {std::size_t{1}, std::size_t{4}, std::size_t{5}, whole.size() - 1}) {
        SCOPED_TRACE(cut);
        Pipe pipe;
        ASSERT_EQ(::write(pipe.write(), whole.data(), cut), static_cast<ssize_t>(cut));
        pipe.CloseWrite();
        Message m;
        EXPECT_FALSE(ReceiveMessage(pipe.read(), m));
    }
}

TEST(RenderProtocol, SendingToAPipeWithoutReaderFails) {
    Pipe pipe;
    pipe.CloseRead();
    EXPECT_FALSE(SendMessage(pipe.write(), Msg::Exit, ""));  // SIGPIPE is ignored in the tests
}

// However the bytes arrive, the buffer hands out the same messages, each once it is whole.
TEST(RenderProtocol, TheBufferHandsOutWholeMessagesHoweverTheBytesArrive) {
    std::string stream;
    for (const Sample& s : Samples()) stream += Frame(s.type, s.payload);
    for (const std::size_t chunk :
         {std::size_t{1}, std::size_t{3}, std::size_t{5}, std::size_t{4096}, stream.size()}) {
        SCOPED_TRACE(chunk);
        MessageBuffer buffer;
        std::vector<Message> got;
        for (std::size_t at = 0; at < stream.size(); at += chunk) {
            buffer.Feed(stream.data() + at, std::min(chunk, stream.size() - at));
            Message m;
            while (buffer.Next(m)) got.push_back(m);
        }
        ASSERT_EQ(got.size(), Samples().size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].type, Samples()[i].type) << i;
            EXPECT_EQ(got[i].payload, Samples()[i].payload) << i;
        }
        EXPECT_TRUE(buffer.Empty());
    }
}

TEST(RenderProtocol, TheBufferKeepsAPartOfAMessageUntilTheRestComes) {
    const std::string whole = Frame(Msg::Size, PayloadWriter().Int(1).Int(2).Bytes());
    MessageBuffer buffer;
    Message m;
    buffer.Feed(whole.data(), 3);  // not even the header
    EXPECT_FALSE(buffer.Next(m));
    buffer.Feed(whole.data() + 3, whole.size() - 4);  // all but the last byte
    EXPECT_FALSE(buffer.Next(m));
    EXPECT_FALSE(buffer.Empty());
    buffer.Feed(whole.data() + whole.size() - 1, 1);
    ASSERT_TRUE(buffer.Next(m));
    EXPECT_EQ(m.type, Msg::Size);
    PayloadReader in(m.payload);
    EXPECT_EQ(in.Int(), 1);
    EXPECT_EQ(in.Int(), 2);
    EXPECT_TRUE(buffer.Empty());
}

TEST(RenderProtocol, PayloadsReadBackAsTheyWereWritten) {
    const std::string payload =
        PayloadWriter().Int(-1).Text("").Text("a\0b"s).Int(INT64_MAX).Raw("rest\0"s).Bytes();
    PayloadReader in(payload);
    EXPECT_EQ(in.Int(), -1);
    EXPECT_EQ(in.Text(), "");
    EXPECT_EQ(in.Text(), "a\0b"s);
    EXPECT_EQ(in.Int(), INT64_MAX);
    EXPECT_EQ(in.Rest(), "rest\0"s);
}

// A payload that ends early, or a text longer than what is left, is an error, never a read
// past the end.
TEST(RenderProtocol, APayloadCutShortRaises) {
    const std::string text = PayloadWriter().Text("twelve bytes").Bytes();
    const std::string negative = PayloadWriter().Int(-5).Raw("abcde").Bytes();
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", false},                              // no number
        {"1234567", false},                       // seven bytes of a number
        {text.substr(0, text.size() - 1), true},  // a text one byte short
        {negative, true},                         // a text of negative length
    };
    for (const auto& [bytes, asText] : cases) {
        PayloadReader in(bytes);
        if (asText)
            EXPECT_THROW(in.Text(), std::runtime_error) << bytes.size();
        else
            EXPECT_THROW(in.Int(), std::runtime_error) << bytes.size();
    }
}

}  // namespace
}  // namespace common::render
