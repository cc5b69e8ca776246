/*
 * Tells whether a page's picture needs a quarter turn to be read upright. An orientation stated by
 * the page or the document decides first; only without one do the media sizes count.
 */
#include "vellumor/page_turn.h"

#include <algorithm>

namespace vellumor {

using common::postscript::Orientation;

bool LandscapePage(const common::postscript::DocumentIndex& index, int page) {
    const common::postscript::PageEntry* entry =
        page >= 1 && page <= static_cast<int>(index.pages.size())
            ? &index.pages[static_cast<std::size_t>(page - 1)]
            : nullptr;
    const Orientation orientation = entry && entry->orientation != Orientation::Unknown
                                        ? entry->orientation
                                        : index.orientation;
    if (orientation == Orientation::Landscape) return true;
    if (orientation == Orientation::Portrait) return false;
    const common::postscript::Media* media = nullptr;
    if (entry && !entry->media.empty()) {
        const auto found = std::find_if(index.media.begin(), index.media.end(),
                                        [entry](const auto& m) { return m.name == entry->media; });
        if (found != index.media.end()) media = &*found;
    }
    // Also reached when the page names a medium that the document does not list.
    if (!media && !index.media.empty()) media = &index.media.front();
    return media && media->width > media->height;
}

int UprightTurns(const common::postscript::DocumentIndex& index, int page, int width, int height) {
    // For a landscape page a 600 x 800 picture gives 1 and an 800 x 600 one gives 0; a square
    // picture is left alone.
    return height > width && LandscapePage(index, page) ? 1 : 0;
}

}  // namespace vellumor
