#include "dorrith/start_up.h"

#include "platform/process.h"

namespace dorrith {

void StartUp() {
    platform::IgnoreBrokenPipes();
    platform::SetProgramLanguage(platform::Language::German);
    common::SetProgramEngVariant(kEngVariant);
}

}  // namespace dorrith
