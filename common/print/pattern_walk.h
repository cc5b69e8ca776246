// The walk over a file list of the printing programs: the list split at its separator (";"
// in the PostScript printer, a blank in the text printer), each pattern joined with the
// folder and searched, every file found handed on in order, and a pattern that names no
// file reported " nicht gefunden!". What the walk does besides splitting and joining comes
// in through a PatternVisitor, so each program and test brings its own.
#pragma once

#include <string>
#include <vector>

namespace common::print {

// What the visitor did with a file found.
enum class FileUse {
    Used,     // printed (or meant to be): the pattern named a file
    Skipped,  // left out (it is the output, for example)
    Stop,     // the run ends here
};

class PatternVisitor {
public:
    virtual ~PatternVisitor() = default;
    // The names (without folder) of the regular files `pattern` names, in print order.
    virtual std::vector<std::string> FindFiles(const std::string& pattern) = 0;
    virtual FileUse UseFile(const std::string& path) = 0;
    // After the files of one pattern (also when it named none), before a not-found report.
    virtual void PatternDone() {}
    // `message` is NotFoundMessage(piece): "<PIECE> nicht gefunden!".
    virtual void ReportNotFound(const std::string& piece, const std::string& message) = 0;
};

// platform::FindFiles: the real folder search.
std::vector<std::string> SystemFindFiles(const std::string& pattern);

struct WalkCounts {
    int patterns = 0;         // non-empty pieces of the list
    int missingPatterns = 0;  // pieces reported not found
    int used = 0;             // files used
    int skipped = 0;          // files skipped
    bool stopped = false;     // the visitor ended the walk
};

// Walks `list`. Empty pieces ("a;;b", a leading or trailing separator) add nothing; a piece
// is searched as typed, blanks and all. A piece with a "/" is searched where it says and its
// files are joined with its own folder, any other with `directory`. A piece none of whose
// files was used (it named none, or only the output) is reported not found.
WalkCounts WalkPatterns(const std::string& list, char separator, const std::string& directory,
                        PatternVisitor& visitor);

}  // namespace common::print
