#include "platform/language.h"

#include <atomic>

namespace platform {

namespace {
// Atomic because the viewer's render threads build messages too.
std::atomic<Language> g_language{Language::English};
}  // namespace

void SetProgramLanguage(Language language) {
    g_language.store(language, std::memory_order_relaxed);
}

Language ProgramLanguage() {
    return g_language.load(std::memory_order_relaxed);
}

}  // namespace platform
