/*
 * Makes three process-wide settings in one call, with no result to check and no state kept.
 */
#include "collavo/start_up.h"

#include "common/core/win_math.h"
#include "common/core/win_sub.h"
#include "platform/process.h"

namespace collavo {

void StartUp() {
    platform::IgnoreBrokenPipes();
    common::SetProgramEngVariant(common::EngVariant::Coarse);
    common::SetDecimalChar('.');
}

}  // namespace collavo
