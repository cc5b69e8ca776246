// Shared pieces of the composer's tests: a scratch folder, fixture paths, recorded messages.
#pragma once

#include "collavo/sheet.h"
#include "platform/testing/scratch_dir.h"

#include <string>
#include <vector>

namespace collavo::testing {

using platform::testing::ScratchDir;

// A committed fixture of collavo/tests/testdata.
std::string Fixture(const std::string& name);
std::string ReadFile(const std::string& path);

class RecordedMessages : public SheetMessages {
public:
    std::vector<std::string> errors;
    void ShowError(const std::string& message) override { errors.push_back(message); }
};

// Text widths of a fixed advance per byte, heights as given: enough to see that the sheet
// passes the font and size on.
class FixedMeasure : public TextMeasure {
public:
    struct Call {
        std::string screenName;
        double heightCm;
        int style;
        std::string text;
    };
    std::vector<Call> calls;
    SizeCm Measure(const std::string& screenName, double heightCm, int style,
                   const std::string& text) override {
        calls.push_back({screenName, heightCm, style, text});
        return {0.5 * static_cast<double>(text.size()), heightCm};
    }
};

struct Ran {
    int status;          // the exit status, -1 when it did not exit
    std::string output;  // stdout and stderr
};

// Runs `command` through the shell (fixed commands of the tests only).
Ran Shell(const std::string& command);

// A small EPS file with the given bounding-box line as line 2 (empty: none).
std::string SmallEps(const std::string& bboxLine);

}  // namespace collavo::testing
