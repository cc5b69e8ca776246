// The viewer's own settings: whether pages are antialiased, the last zoom, and the limits of the
// render process and of the held pages. They live in vellumor.ini in the suite's folder under the
// user's configuration folder; a missing file or key gives the defaults.
#pragma once

#include "common/render/render_process.h"
#include "vellumor/zoom.h"

#include <cstddef>
#include <string>

namespace vellumor {

struct ViewerSettings {
    bool antialias = true;
    // The last zoom chosen; at first 75 dpi shown 1:1, the viewer's resolution before zooms.
    Zoom zoom = Zoom::AtResolution(75);
    common::render::RenderLimits limits;
    std::size_t pageBudget = std::size_t{256} << 20;        // held pages in memory, compressed
    std::uint64_t pageFileCap = std::uint64_t{2048} << 20;  // in sequence, the rest on disk
    std::uint64_t unpackedCap = std::uint64_t{1024} << 20;  // a gzip-compressed document, unpacked
    // Why the file cannot be read (said once at start; it is then never written), or empty.
    std::string problem;
};

// The settings file's full name.
std::string ViewerSettingsFile();

ViewerSettings ReadViewerSettings(const std::string& fileName);
// Why the render process refused a page, with the setting that holds the limit it named.
std::string NameTheLimit(const std::string& why);

// Write the values the window changes.
void WriteAntialias(const std::string& fileName, bool antialias);
void WriteZoom(const std::string& fileName, const Zoom& zoom);

}  // namespace vellumor
