/*
 * Makes two settings for the whole program before anything is printed.
 */
#include "dorrith/start_up.h"

#include "platform/process.h"

namespace dorrith {

void StartUp() {
    platform::IgnoreBrokenPipes();
    common::SetProgramEngVariant(kEngVariant);
}

}  // namespace dorrith
