/*
 * Walks a file list pattern by pattern and hands each file found to a visitor, which does the
 * searching, using and reporting, while the loop itself only joins paths and keeps the counts.
 */
#include "common/print/pattern_walk.h"

#include "common/core/win_sub.h"
#include "common/print/not_found.h"
#include "platform/dir_search.h"

namespace common::print {

std::vector<std::string> SystemFindFiles(const std::string& pattern) {
    return platform::FindFiles(pattern);
}

WalkCounts WalkPatterns(const std::string& list, char separator, const std::string& directory,
                        PatternVisitor& visitor) {
    WalkCounts counts;
    std::string rest = list;
    while (!rest.empty()) {
        // The loop ends only because NextItem takes each piece out of rest.
        const std::string piece = common::NextItem(rest, separator);
        if (piece.empty()) continue;
        ++counts.patterns;
        const std::string pattern = common::CompleteFileName(directory, piece, "");
        // The folder that a found name is joined with: the list's, or the one the piece names.
        const std::string folder = piece.find(common::PathDelim) == std::string::npos
                                       ? directory
                                       : pattern.substr(0, pattern.rfind(common::PathDelim) + 1);
        int used = 0;
        for (const std::string& name : visitor.FindFiles(pattern)) {
            const FileUse use = visitor.UseFile(common::CompleteFileName(folder, name, ""));
            // Leaves before PatternDone and the not-found report, and the file counts as neither
            // used nor skipped.
            if (use == FileUse::Stop) {
                counts.stopped = true;
                return counts;
            }
            if (use == FileUse::Used) {
                ++used;
                ++counts.used;
            } else {
                ++counts.skipped;
            }
        }
        visitor.PatternDone();
        // Looks at this pattern's used files alone: one whose two files are both skipped adds 2 to
        // skipped and 1 to missingPatterns.
        if (used == 0) {
            ++counts.missingPatterns;
            visitor.ReportNotFound(piece, NotFoundMessage(piece));
        }
    }
    return counts;
}

}  // namespace common::print
