// The folders of the desktop that the programs ask for by their shell number (CSIDL).
#pragma once

#include <string>

namespace platform {

// The path of the special folder with the shell number `csidl`, without a trailing '/', or
// empty when this desktop has no such folder. 5 (the user's documents) is created when it
// does not exist yet, since the programs keep their settings there.
std::string SpecialFolderPath(int csidl);

// The user's documents folder (SpecialFolderPath(5)), made when it does not exist yet: where
// the programs keep their settings and, by default, what they write.
std::string DocumentsFolder();

}  // namespace platform
