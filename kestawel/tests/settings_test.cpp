/*
 * Checks what the launcher remembers between runs and how a start puts it together. Filter lists
 * are split into entries, stored under numbered keys with a count in the section of the called
 * program, and composed again on reading. The Startup tests write a settings file into a scratch
 * directory, pass that directory as the start directory and examine the returned Launcher: either
 * its stop reason and message, or the options, names and filter it gathered.
 */
#include "kestawel/settings.h"

#include "kestawel/startup.h"
#include "kestawel/texts.h"
#include "platform/profile_file.h"
#include "platform/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kestawel {
namespace {

using platform::testing::ScratchDir;

// A program the launcher may start.
std::string Program(const ScratchDir& dir, const std::string& name) {
    // The file as written may not be executed, and Startup would stop with ProgramCannotStart, so
    // the permission is added here.
    const std::string file = dir.Write(name, "#!/bin/sh\n");
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    return file;
}

TEST(Settings, FileAndSectionNames) {
    // The settings file lies in the start directory, not beside the launcher; only the base name
    // of the launcher is taken, its extension replaced by ".INI". A section name loses just the
    // last extension, so "python3.11" gives "python3". Filter numbers are padded to two digits but
    // not cut, as 100 shows.
    EXPECT_EQ(IniFileName("/work/", "/opt/tools/kestawel"), "/work/kestawel.INI");
    EXPECT_EQ(IniFileName("/work/", "starter.bin"), "/work/starter.INI");
    EXPECT_EQ(SectionName("/usr/bin/python3.11"), "python3");
    EXPECT_EQ(SectionName("./Lettrun"), "Lettrun");
    EXPECT_EQ(FilterKey(0), "Filter00");
    EXPECT_EQ(FilterKey(9), "Filter09");
    EXPECT_EQ(FilterKey(100), "Filter100");
}

TEST(Settings, FilterEntriesAsStored) {
    struct Case {
        std::string list;
        std::vector<std::string> entries;
    };
    // An entry is a description and its mask, so the list is cut at every second bar. "A|a|B"
    // gives "A|a" and then "B" alone, since a last part without a partner is still an entry. An
    // empty part after a final bar is dropped, but an empty mask inside the list is kept, as in
    // "A||B|b".
    const Case cases[] = {
        {"", {}},
        {"Vorgabe (*.)|*.|alle|*.*", {"Vorgabe (*.)|*.", "alle|*.*"}},
        {"*.txt", {"*.txt"}},
        {"A|a|B", {"A|a", "B"}},
        {"A|a|", {"A|a"}},
        {"A||B|b", {"A|", "B|b"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitFilterEntries(c.list), c.entries) << c.list;
}

TEST(Settings, FilterListRoundTrip) {
    ScratchDir dir;
    platform::ProfileFile ini(dir.File("kestawel.INI"));
    // Nothing is stored yet, so the default is built from the empty extension and the language;
    // once entries are stored, they come back as they were written.
    const std::string def = ComposeFilterList(ini, "lettrun", "", kGerman);
    EXPECT_EQ(def, "Vorgabe (*.)|*.|alle|*.*");
    EXPECT_EQ(ComposeFilterList(ini, "lettrun", "", kEnglish), "Preselection (*.)|*.|all|*.*");
    // An empty file name writes no LastFile key at all, which the check for the key below relies
    // on.
    SaveSettings(ini, "lettrun", "", "", def);
    EXPECT_EQ(ini.ReadString("lettrun", "Filter00", ""), "Vorgabe (*.)|*.");
    EXPECT_EQ(ini.ReadString("lettrun", "Filter01", ""), "alle|*.*");
    EXPECT_EQ(ini.ReadInteger("lettrun", "FilterCount", -1), 2);
    EXPECT_FALSE(ini.ValueExists("lettrun", "LastFile"));
    EXPECT_EQ(ComposeFilterList(ini, "lettrun", "", kGerman), def);

    // A shorter list leaves the former keys; the count limits what is read.
    const std::string list = "Texte (*.txt)|*.txt|PS (*.ps;*.eps)|*.ps;*.eps|alle|*.*";
    SaveSettings(ini, "lettrun", "brief.txt", "", list);
    EXPECT_EQ(ComposeFilterList(ini, "lettrun", "", kGerman), list);
    // The empty name leaves the stored "brief.txt" alone. The count drops from 3 to 1, so Filter02
    // still exists but is no longer read.
    SaveSettings(ini, "lettrun", "", "", "nur|*.n");
    EXPECT_EQ(ini.ReadString("lettrun", "Filter02", ""), "alle|*.*");
    EXPECT_EQ(ini.ReadString("lettrun", "LastFile", ""), "brief.txt");
    EXPECT_EQ(ComposeFilterList(ini, "lettrun", "", kGerman), "nur|*.n");

    // A mask without a description counts as one entry.
    SaveSettings(ini, "flat", "", "", "*.txt");
    EXPECT_EQ(ini.ReadString("flat", "Filter00", ""), "*.txt");
    EXPECT_EQ(ini.ReadInteger("flat", "FilterCount", -1), 1);

    // An empty list stores a count of 0, which reads back as the default.
    SaveSettings(ini, "lettrun", "", "", "");
    EXPECT_EQ(ini.ReadInteger("lettrun", "FilterCount", -1), 0);
    EXPECT_EQ(ComposeFilterList(ini, "lettrun", "", kGerman), def);
}

TEST(Settings, AFixedExtensionNeitherReadsNorWritesEntries) {
    ScratchDir dir;
    const std::string file =
        dir.Write("kestawel.INI", "[edit]\nFilterCount=1\nFilter00=Texte|*.txt\n");
    platform::ProfileFile ini(file);
    // The section has a valid stored filter, "Texte|*.txt", yet the list is built from the fixed
    // extension and the language.
    EXPECT_EQ(ComposeFilterList(ini, "edit", "TXT", kGerman), "Vorgabe (*.TXT)|*.TXT|alle|*.*");
    EXPECT_EQ(ComposeFilterList(ini, "edit", "TXT", kEnglish),
              "Preselection (*.TXT)|*.TXT|all|*.*");
    // With an extension given, only LastFile is written. Comparing the whole file text also
    // catches a changed count or a key too many.
    SaveSettings(ini, "edit", "a.txt", "TXT", "Vorgabe (*.TXT)|*.TXT|alle|*.*");
    EXPECT_EQ(ScratchDir::Read(file),
              "[edit]\nFilterCount=1\nFilter00=Texte|*.txt\nLastFile=a.txt\n");
}

TEST(Settings, BrokenCountsGiveTheDefault) {
    ScratchDir dir;
    // Section a counts zero entries, b has a count that is no number, and c counts an entry that
    // is not there. Section d counts two billion, lacks Filter01 and has an empty Filter02, so
    // only Filter00 and Filter03 are real entries.
    platform::ProfileFile ini(dir.Write("kestawel.INI",
                                        "[a]\nFilterCount=0\nFilter00=Texte|*.txt\n"
                                        "[b]\nFilterCount=viele\nFilter00=Texte|*.txt\n"
                                        "[c]\nFilterCount=1\n"
                                        "[d]\nFilterCount=2000000000\nFilter00=Texte|*.txt\n"
                                        "Filter02=\nFilter03=Vorgabe (*.)|*.\n"));
    for (const char* section : {"a", "b", "c"})
        EXPECT_EQ(ComposeFilterList(ini, section, "", kGerman), "Vorgabe (*.)|*.|alle|*.*");
    // Only the entries that are there: a count far beyond them adds no empty ones, and what
    // is written back counts the real entries.
    const std::string d = ComposeFilterList(ini, "d", "", kGerman);
    EXPECT_EQ(d, "Texte|*.txt|Vorgabe (*.)|*.");
    // Saving closes the gap: the entry read from Filter03 is now stored as Filter01.
    SaveSettings(ini, "d", "", "", d);
    EXPECT_EQ(ini.ReadInteger("d", "FilterCount", -1), 2);
    EXPECT_EQ(ini.ReadString("d", "Filter01", ""), "Vorgabe (*.)|*.");
}

// The call without arguments reads Config; any argument leaves it unread.
TEST(Startup, ConfigOnlyWithoutArguments) {
    ScratchDir dir;
    const std::string tool = Program(dir, "tool.sh");
    // The section name comes from the program, so "tool.sh" finds its last file under [tool].
    dir.Write("kestawel.INI", "[Config]\nProgram=" + tool +
                                  "\nLanguage=2\nPrompt=Brief:\nFilter=1\nExtension=md\n"
                                  "Options=-a_b %c\n[tool]\nLastFile=old.md\n");
    Launcher l = Startup({}, dir.path().string(), "kestawel");
    // If the start was stopped, the checks of the options below would mean nothing, so the test
    // ends here.
    ASSERT_EQ(l.stop, Launcher::Stop::None) << l.message;
    EXPECT_EQ(l.options.progFile, tool);
    // Options from Config keep "_" and "%" as written, whereas the usage text gives these
    // characters a replacement meaning for /Ox.
    EXPECT_EQ(l.options.progOptions, "-a_b %c");
    // The extension is raised to upper case, and the filter below is formed with "MD". It decides
    // the filter although filterMode is set as well.
    EXPECT_EQ(l.options.defExt, "MD");
    EXPECT_EQ(l.options.prompt, "Brief:");
    EXPECT_TRUE(l.options.filterMode);
    EXPECT_EQ(l.options.langIndex, 2);
    EXPECT_EQ(l.startDir, dir.path().string() + "/");
    EXPECT_EQ(l.iniName, dir.File("kestawel.INI"));
    EXPECT_EQ(l.sectName, "tool");
    EXPECT_EQ(l.lastFileName, "old.md");
    EXPECT_EQ(l.filter, "Preselection (*.MD)|*.MD|all|*.*");

    // One argument is enough to leave Config unread: no program is known, although the file names
    // one, and the language is 1 instead of the stored 2.
    l = Startup({"/PDatei:"}, dir.path().string(), "kestawel");
    EXPECT_EQ(l.stop, Launcher::Stop::Usage);
    EXPECT_EQ(l.options.langIndex, 1);

    // Language 3 is outside 1 to 2 and falls back to German. The file now has no extension and no
    // filter setting, so neither remains from the first start.
    dir.Write("kestawel.INI", "[Config]\nProgram=" + tool + "\nLanguage=3\n");
    l = Startup({}, dir.path().string(), "kestawel");
    EXPECT_EQ(l.options.langIndex, 1);
    EXPECT_FALSE(l.options.filterMode);
    EXPECT_EQ(l.filter, "Vorgabe (*.)|*.|alle|*.*");
}

TEST(Startup, ChecksThatEndTheLauncher) {
    ScratchDir dir;
    const std::string cwd = dir.path().string();
    // A program that is there but may not be run: said with the reason, in the language.
    const std::string noexec = dir.Write("noexec", "#!/bin/sh\n");
    Launcher l0 = Startup({noexec}, cwd, "kestawel");
    EXPECT_EQ(l0.stop, Launcher::Stop::ProgramCannotStart);
    EXPECT_EQ(l0.message, noexec + " kann nicht gestartet werden: keine Berechtigung");
    l0 = Startup({noexec, "/LE"}, cwd, "kestawel");
    EXPECT_EQ(l0.message, noexec + " cannot be started: permission denied");

    // The directory has no settings file, so a call without arguments finds no program in Config
    // either and ends with the usage text.
    Launcher l = Startup({}, cwd, "kestawel");
    EXPECT_EQ(l.stop, Launcher::Stop::Usage);
    EXPECT_EQ(l.message, UsageBoxText(kGerman));

    l = Startup({dir.File("nothing"), "/LE"}, cwd, "kestawel");
    EXPECT_EQ(l.stop, Launcher::Stop::ProgramNotFound);
    EXPECT_EQ(l.message, dir.File("nothing") + " not found!");

    l = Startup({cwd}, cwd, "kestawel");  // a directory is no program
    EXPECT_EQ(l.stop, Launcher::Stop::ProgramNotFound);
    EXPECT_EQ(l.message, cwd + " nicht gefunden!");

    // The missing response file ends the start even though a program that could be started follows
    // it.
    l = Startup({"/LE", "@" + dir.File("x.rsp"), "sh"}, cwd, "kestawel");
    EXPECT_EQ(l.stop, Launcher::Stop::ResponseFileNotFound);
    EXPECT_EQ(l.message, dir.File("x.rsp") + " not found!");
    // Nothing of that is written.
    EXPECT_FALSE(std::filesystem::exists(dir.File("kestawel.INI")));
}

TEST(Startup, EachDirectoryHasItsOwnSettings) {
    ScratchDir one, two;
    const std::string tool = Program(one, "tool");
    for (const ScratchDir* dir : {&one, &two}) {
        // The program lies in the first directory for both starts, so only the start directory can
        // tell the settings apart.
        const Launcher l = Startup({tool}, dir->path().string(), "kestawel");
        platform::ProfileFile ini(l.iniName);
        SaveSettings(ini, l.sectName, "in " + dir->path().string(), l.options.defExt, l.filter);
    }
    // Reading starts after both saves; with one shared file, both directories would show the name
    // written last.
    for (const ScratchDir* dir : {&one, &two})
        EXPECT_EQ(Startup({tool}, dir->path().string(), "kestawel").lastFileName,
                  "in " + dir->path().string());
}

}  // namespace
}  // namespace kestawel
