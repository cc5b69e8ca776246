// The PostScript the render process runs before an EPS file, so that its page is exactly the
// file's bounding box. Standard C++ only.
#pragma once

#include "common/postscript/page_index.h"

#include <string>

namespace vellumor {

// For an EPS file with a bounding box of some area: a page the size of its
// "%%HiResBoundingBox:" (else "%%BoundingBox:"), its lower left corner moved to the page's
// origin at the start of every page, as the interpreter's -dEPSCrop does for a file it runs
// whole. Runs before the file's own bytes, in sequence and page by page alike. Empty for
// anything else.
std::string EpsCropLead(const common::postscript::DocumentIndex& index);

}  // namespace vellumor
