#include "collavo/start_up.h"

#include "common/core/win_math.h"
#include "common/core/win_sub.h"
#include "platform/process.h"

namespace collavo {

void StartUp() {
    platform::IgnoreBrokenPipes();
    platform::SetProgramLanguage(platform::Language::German);
    common::SetProgramEngVariant(common::EngVariant::Coarse);
    common::SetDecimalChar('.');
}

}  // namespace collavo
