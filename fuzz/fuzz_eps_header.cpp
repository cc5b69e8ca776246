// EPS scanning and copying on any file: ReadEpsHeader never fails other than by its answer,
// a bounding box found gives finite sizes, and the block the job writes holds the file's
// PostScript part byte for byte with "% " only in front of its "%!" and "%%" lines.
#include "collavo/eps_file.h"
#include "collavo/sheet_job.h"
#include "common/core/buf_file.h"
#include "platform/io_error.h"

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

class NoMessages : public collavo::SheetMessages {
public:
    int count = 0;
    void ShowError(const std::string&) override { ++count; }
};

std::string TempName(const char* tag) {
    static const std::string dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz-collavo-XXXXXX";
        const char* d = mkdtemp(templ.data());
        if (!d) Fail("mkdtemp");
        return std::string(d);
    }();
    return dir + "/" + tag;
}

std::string Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What the block must hold of `part`: the plain rule, one byte at a time.
std::string ExpectedCopy(const std::string& part) {
    std::string out;
    bool lineStart = true;
    for (std::size_t i = 0; i < part.size(); ++i) {
        if (lineStart && part[i] == '%' && i + 1 < part.size() &&
            (part[i + 1] == '!' || part[i + 1] == '%'))
            out += "% ";
        out += part[i];
        lineStart = part[i] == '\r' || part[i] == '\n';
    }
    if (!part.empty() && !lineStart) out += "\r\n";
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string eps = TempName("in.eps");
    const std::string job = TempName("job.ps");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(eps, std::ios::binary | std::ios::trunc) << bytes;

    NoMessages messages;
    std::uint8_t kind = collavo::bkStandard;
    collavo::SizeCm boxSize{10, 10}, origin{0, 0};
    const bool ok = collavo::ReadEpsHeader(eps, kind, boxSize, origin, messages);
    if (messages.count > 1) Fail("more than one message");
    if (!ok && messages.count != 1) Fail("refused without a message");
    if (kind == collavo::bkBoundingBox &&
        !(std::isfinite(boxSize.x) && std::isfinite(boxSize.y) && std::isfinite(origin.x)))
        Fail("bounding box not finite");

    collavo::EpsFile file;
    if (!file.Open(eps)) Fail("fuzz input does not open");
    const std::string part = bytes.substr(static_cast<std::size_t>(file.PostScriptOffset()),
                                          static_cast<std::size_t>(file.PostScriptLength()));
    file.Close();

    collavo::TEPSBox box = collavo::TEPSBox::Create({1, 1});
    box.Name = eps;
    common::TBufFile out;
    common::BufCreate(out, job);
    try {
        collavo::CopyPSFile(out, box);
    } catch (const platform::InOutError&) {
        // Only what the header scan refused may be refused here: no PostScript reaches a job.
        common::BufCloseWrite(out);
        if (ok) Fail("an accepted EPS file was refused when copied");
        return 0;
    }
    common::BufCloseWrite(out);
    const std::string block = Read(job);
    // "<length> CollavoEps" line, the bytes, "restore": the length is what the filter reads.
    const std::string head = " CollavoEps\r\n";
    const std::size_t headAt = block.find(head);
    const std::size_t lengthAt = block.rfind('\n', headAt);
    const std::size_t to = block.rfind("restore\r\n");
    if (headAt == std::string::npos || lengthAt == std::string::npos || to == std::string::npos ||
        to < headAt + head.size())
        Fail("block lines missing");
    const std::size_t from = headAt + head.size();
    const std::string copied = block.substr(from, to - from);
    const std::string length = block.substr(lengthAt + 1, headAt - lengthAt - 1);
    if (std::strtoull(length.c_str(), nullptr, 10) > copied.size() ||
        copied.size() - std::strtoull(length.c_str(), nullptr, 10) > 2)
        Fail("declared length is not the copied length");
    // Outside binary sections and embedded documents (whose rules the page index's own fuzzer
    // checks) "% " goes in front of every "%!" and "%%" line, and nowhere else.
    if (part.find("%%Begin") == std::string::npos && copied != ExpectedCopy(part))
        Fail("EPS bytes changed");
    return 0;
}
