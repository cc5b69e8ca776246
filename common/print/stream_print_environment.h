// The print loop's environment of a run without a window: messages go to a stream in the
// words the window shows in its boxes; there is no notice. The run is the caller's own: it
// blocks until the work is done, with no event loop.
#pragma once

#include "common/print/print_run.h"

#include <ostream>
#include <string>
#include <utility>

namespace common::print {

// A program's print environment `Base` (its files and its output) with its messages on `err`.
template <class Base>
class ShownOnStream : public Base {
public:
    // `baseArgs` go to `Base`.
    template <class... BaseArgs>
    explicit ShownOnStream(std::ostream& err, BaseArgs&&... baseArgs)
        : Base(std::forward<BaseArgs>(baseArgs)...), err_(err) {}

    void SetProgress(int) override {}
    void ShowError(const std::string& message, int, int) override {
        err_ << message << '\n' << std::flush;
    }
    void ShowNotice(const Notice&) override {}
    void CloseNotice() override {}

private:
    std::ostream& err_;
};

}  // namespace common::print
