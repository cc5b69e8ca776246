// The interpreter's argument list for rendering to the display device: the format for a
// screen depth, the resolution, safe mode, antialiasing.
#pragma once

#include <string>
#include <vector>

namespace common::render {

struct RenderSettings {
    int resolution = 75;   // dots per inch
    int screenDepth = 32;  // bits per pixel of the screen the pages are for
    bool antialias = false;
};

// Antialiasing on a 24- or 32-bit screen renders at this factor of the resolution and
// reduces the pages (see supersample.h); 1 otherwise, where the library's own antialiasing
// serves.
int ReduceFactor(const RenderSettings& settings);

// `program` is the first argument, as the library names itself in messages.
std::vector<std::string> InterpreterArguments(const std::string& program,
                                              const RenderSettings& settings);

}  // namespace common::render
