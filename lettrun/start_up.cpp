#include "lettrun/start_up.h"

#include "platform/process.h"

namespace lettrun {

void StartUp() {
    platform::IgnoreBrokenPipes();
    platform::SetProgramLanguage(platform::Language::German);
    common::SetProgramEngVariant(kEngVariant);
}

}  // namespace lettrun
