// The interpreter's argument lists: for rendering to the display device (the format for a
// screen depth, the resolution, safe mode, antialiasing), and for taking the pages' text.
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

// The resolution the text device measures in: a tenth of a point.
inline constexpr int kTextResolution = 720;

// The library's text device instead of the display: each page's characters with their
// positions (kTextResolution, from the top left corner of the page) go to the interpreter's
// standard output as the device writes them (see page_text.h), one <page> element a page.
// What the document itself prints goes to standard error, so that it never mixes in.
std::vector<std::string> TextArguments(const std::string& program);

}  // namespace common::render
