// Lettrun without its window: "lettrun --print ... PATTERN..." runs the same print loop for
// scripts and tests, messages on stderr in the window's words.
#pragma once

#include "lettrun/batch_call.h"

#include <iosfwd>
#include <string>

namespace lettrun {

// Runs a parsed call that is not a Window call: help and version to `out`, messages to
// `err`; reads the settings file `settingsFile` for options left out and never writes it.
// Returns the exit status.
int RunBatch(const BatchCall& call, const std::string& settingsFile, std::ostream& out,
             std::ostream& err);

}  // namespace lettrun
