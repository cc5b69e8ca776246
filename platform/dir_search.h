// Directory search for the print loops: the plain files that one pattern (directory + mask)
// names, as the programs' file lists hold them.
#pragma once

#include <string>
#include <vector>

namespace platform {

// True when `name` matches `mask`: '*' stands for any run of characters, '?' for exactly one,
// everything else for itself, case as the file system spells it. A mask ending in ".*" also
// matches a name without any point, so "*.*" names every file, as users of the programs know it;
// a mask ending in "." matches, by what stands before that point, a name without any point, so
// "*." names the files without an extension.
bool MatchesMask(const std::string& name, const std::string& mask);

// The names (without directory) of the regular files that `pattern` names, sorted by name.
// `pattern` is a directory and a mask, e.g. "/home/ute/texte/*.txt"; without a '/' the mask
// is looked up in the current directory. Directories, hidden dot files and anything that is
// not a regular file (a link to one counts) are left out. A directory that cannot be read
// gives an empty list.
std::vector<std::string> FindFiles(const std::string& pattern);

}  // namespace platform
