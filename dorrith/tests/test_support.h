// Helpers of Dorrith's tests: a scratch directory, whole-file reads and writes, the lines of
// a job, job events that collect messages, and an environment that records what a run shows.
#pragma once

#include "dorrith/print_loop.h"
#include "platform/testing/scratch_dir.h"

#include <filesystem>
#include <string>
#include <vector>

namespace dorrith::test {

namespace fs = std::filesystem;

// A fresh directory, removed with everything in it at the end of the test.
using TempDir = platform::testing::ScratchDir;

inline std::string ReadFile(const std::string& path) {
    return TempDir::ReadFile(path);
}
inline void WriteFile(const std::string& path, const std::string& contents) {
    TempDir::WriteFile(path, contents);
}
std::string Fixture(const std::string& name);  // path of a file in testdata/

// The lines of a job: split at CR LF, LF or CR (the job's own lines end in CR LF, the
// document's keep theirs), the final line end ending the last line.
std::vector<std::string> JobLines(const std::string& job);

// The jobs of an output stream, each from "%!PS-Adobe" to "%%EOF".
std::vector<std::string> SplitJobs(const std::string& stream);

// A request that prints `files` of `dir` into "out.prn" there, the window at (100, 200).
PrintRequest RequestToFile(const TempDir& dir, const std::string& files);

// Job events that ignore the progress and collect the messages.
struct NullEvents : JobEvents {
    void SetProgress(int) override {}
    void ShowError(const std::string& message, int, int) override { errors += message; }
    std::string errors;
};

// Real searching, opening and ports; everything shown is recorded instead.
class RecordingEnvironment : public SystemPrintEnvironment {
public:
    struct Message {
        std::string text;
        int x;
        int y;
    };

    explicit RecordingEnvironment(std::string portsDir = {})
        : SystemPrintEnvironment(std::move(portsDir)) {}

    void SetProgress(int percent) override {
        progress.push_back(percent);
        if (endAfterProgress > 0 && static_cast<int>(progress.size()) >= endAfterProgress)
            endWanted = true;
    }
    void ShowError(const std::string& message, int x, int y) override {
        messages.push_back({message, x, y});
    }
    void ShowNotice(const Notice& notice) override {
        notices.push_back(notice);
        noticeOpen = true;
    }
    void CloseNotice() override { noticeOpen = false; }
    bool EndWanted() override { return endWanted; }

    std::vector<int> progress;
    std::vector<Message> messages;
    std::vector<Notice> notices;
    bool noticeOpen = false;
    bool endWanted = false;    // the user asks the run to end
    int endAfterProgress = 0;  // > 0: asks it once this many progress steps were made
};

}  // namespace dorrith::test
