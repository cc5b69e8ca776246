#include "common/print/print_run.h"

namespace common::print {

ScreenCorner MessageCorner(const std::optional<WindowPos>& window) {
    if (!window) return {};
    return {window->left + 50, window->top + 50};
}

RunNotice::~RunNotice() {
    if (!shown_) return;
    try {
        display_.CloseNotice();
    } catch (...) {
        // leaving with another error already
    }
}

void RunNotice::Show(const Notice& notice) {
    display_.ShowNotice(notice);
    shown_ = true;
    display_.ProcessEvents();
}

void RunNotice::Close() {
    if (!shown_) return;
    shown_ = false;
    display_.CloseNotice();
}

}  // namespace common::print
