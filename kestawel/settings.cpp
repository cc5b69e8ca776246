/*
 * Maps the launcher's options and filter entries to keys of the settings file and back.
 * ComposeFilterList joins the stored entries with "|" into one list, and SaveSettings cuts such a
 * list up again with SplitFilterEntries. Both build their key names with FilterKey, so what one
 * run writes the next can read. A fixed default extension bypasses the stored entries in both
 * directions, which leaves them untouched for later calls without one.
 */
#include "kestawel/settings.h"

#include "common/core/win_sub.h"
#include "kestawel/texts.h"
#include "platform/profile_file.h"

#include <algorithm>

namespace kestawel {
namespace {

std::string WithoutDirectory(const std::string& name) {
    const std::size_t delim = name.rfind(common::PathDelim);
    return delim == std::string::npos ? name : name.substr(delim + 1);
}

std::string PreselectionList(const std::string& ext, int langIndex) {
    return Text(kPreselection, langIndex) + " (*." + ext + ")|*." + ext +
           Text(kFilterTail, langIndex);
}

}  // namespace

std::string IniFileName(const std::string& startDir, const std::string& ownName) {
    // The directory of the own name is dropped first, so the file lies in `startDir` whatever path
    // the launcher was called by.
    return common::CompleteFileName(startDir, common::RemoveExt(WithoutDirectory(ownName)), "INI");
}

std::string SectionName(const std::string& progFile) {
    // Removing the directory first keeps a "." in a folder name from cutting the section name.
    return common::ChangeExt(WithoutDirectory(progFile), "");
}

void ReadConfig(const platform::ProfileFile& ini, LaunchOptions& options) {
    const std::string section = "Config";
    options.progFile = ini.ReadString(section, "Program", "");
    const int language = ini.ReadInteger(section, "Language", options.langIndex);
    // Any other number in the file leaves the language that `options` came with, since the value
    // picks the texts.
    if (language == kGerman || language == kEnglish) options.langIndex = language;
    options.prompt = ini.ReadString(section, "Prompt", "Parameter:");
    options.filterMode = ini.ReadBool(section, "Filter", false);
    options.defExt = UpperCaseExtension(ini.ReadString(section, "Extension", ""));
    options.progOptions = ini.ReadString(section, "Options", "");
}

std::string ComposeFilterList(const platform::ProfileFile& ini, const std::string& section,
                              const std::string& defExt, int langIndex) {
    if (!defExt.empty()) return PreselectionList(defExt, langIndex);
    // The upper bound is set here; a zero or negative count skips the loop and ends in the default
    // list.
    const int n = std::min(ini.ReadInteger(section, "FilterCount", 0), kMaxStoredFilters);
    std::string list;
    // Only entries that are there count: a count larger than the entries written (edited by
    // hand, or a broken file) adds no empty entries that would be written back.
    for (int i = 0; i < n; ++i) {
        const std::string entry = ini.ReadString(section, FilterKey(i), "");
        if (!entry.empty()) list += entry + '|';
    }
    // Each entry was added with a "|" behind it; the last one would otherwise leave a dangling
    // separator.
    if (!list.empty()) list.pop_back();
    return list.empty() ? PreselectionList("", langIndex) : list;
}

// "Text|*.txt|All|*" gives "Text|*.txt" and "All|*". Every pass removes at least one character, so
// the loop ends.
std::vector<std::string> SplitFilterEntries(std::string list) {
    std::vector<std::string> entries;
    while (!list.empty()) {
        // The description with its "|", then the pattern up to the next "|".
        std::size_t bar = list.find('|');
        std::string entry = bar == std::string::npos ? std::string() : list.substr(0, bar + 1);
        list.erase(0, bar == std::string::npos ? 0 : bar + 1);
        bar = list.find('|');
        // With no "|" left, `bar` is npos and the whole rest is taken, then erased below; a lone
        // "abc" thus becomes one entry without a description.
        entry += list.substr(0, bar);
        list.erase(0, bar == std::string::npos ? bar : bar + 1);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string FilterKey(int i) {
    return "Filter" + common::IntToZeroText(i, 2);
}

void SaveSettings(platform::ProfileFile& ini, const std::string& section,
                  const std::string& lastFileName, const std::string& defExt,
                  const std::string& filterList) {
    // One replace of the file: a count never stands beside half of its entries.
    platform::ProfileUpdate update(ini);
    // An empty name leaves the stored one in place.
    if (!lastFileName.empty()) ini.WriteString(section, "LastFile", lastFileName);
    if (defExt.empty()) {
        const std::vector<std::string> entries = SplitFilterEntries(filterList);
        for (std::size_t i = 0; i < entries.size(); ++i)
            ini.WriteString(section, FilterKey(static_cast<int>(i)), entries[i]);
        // Entries of an earlier, longer list are not deleted here; the smaller count keeps
        // ComposeFilterList from reading them. An empty list stores 0, which brings back the
        // default next time.
        ini.WriteInteger(section, "FilterCount", static_cast<int>(entries.size()));
    }
    update.Commit();
}

}  // namespace kestawel
