/*
 * Applies the settings that hold for the whole program run.
 */
#include "lettrun/start_up.h"

#include "platform/process.h"

namespace lettrun {

void StartUp() {
    platform::IgnoreBrokenPipes();
    common::SetProgramEngVariant(kEngVariant);
}

}  // namespace lettrun
