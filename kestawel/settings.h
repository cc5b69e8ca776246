// The launcher's settings file: kestawel.INI in the directory it was started in, with the
// section Config for a call without arguments and one section per target program (last
// file, stored filter entries, file-name history).
#pragma once

#include "kestawel/command_line.h"

#include <string>
#include <vector>

namespace platform {
class ProfileFile;
}

namespace kestawel {

// The settings file: <startDir><own name without directory and extension>.INI.
std::string IniFileName(const std::string& startDir, const std::string& ownName);

// The section of a target program: its file name without directory, cut before the first ".".
std::string SectionName(const std::string& progFile);

// Reads the section Config into `options` (only for a call without arguments).
void ReadConfig(const platform::ProfileFile& ini, LaunchOptions& options);

// The file dialog's filter list: for a fixed default extension the preselection of that type
// and "all"; otherwise the stored entries of `section`, or that default with an empty
// extension when none are stored.
std::string ComposeFilterList(const platform::ProfileFile& ini, const std::string& section,
                              const std::string& defExt, int langIndex);

// The filter list cut into stored entries, each a description, "|" and a pattern.
std::vector<std::string> SplitFilterEntries(std::string list);

// The key of stored filter entry `i`: "Filter" and at least two digits.
std::string FilterKey(int i);

// More stored entries than this are not read: a broken count cannot make the launcher build
// a list of billions of entries.
inline constexpr int kMaxStoredFilters = 1000;

// What closing the window writes: the last file when there is one, and the filter list as
// entries unless a default extension is fixed. The history box writes its own entries.
void SaveSettings(platform::ProfileFile& ini, const std::string& section,
                  const std::string& lastFileName, const std::string& defExt,
                  const std::string& filterList);

}  // namespace kestawel
