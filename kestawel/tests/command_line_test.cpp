#include "kestawel/command_line.h"

#include "kestawel/texts.h"
#include "platform/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestawel {
namespace {

// The options as one readable line.
std::string Show(const LaunchOptions& o) {
    return "prog=" + o.progFile + " opt=" + o.progOptions + " ext=" + o.defExt +
           " prompt=" + o.prompt + " filter=" + (o.filterMode ? "1" : "0") +
           " lang=" + std::to_string(o.langIndex);
}

LaunchOptions Apply(const std::vector<std::string>& args, const std::string& ext = "") {
    LaunchOptions o;
    EXPECT_FALSE(ApplyArguments(args, o, ext));
    return o;
}

TEST(CommandLine, ArgumentsOneByOne) {
    struct Case {
        std::vector<std::string> args;
        std::string ext;  // the platform's program extension
        std::string options;
    };
    const std::string base = " opt= ext= prompt=Parameter: filter=0 lang=1";
    const Case cases[] = {
        {{}, "", "prog=" + base},
        // Program names: the extension only when the name has no "." anywhere.
        {{"EDIT"}, "EXE", "prog=EDIT.EXE" + base},
        {{"EDIT.COM"}, "EXE", "prog=EDIT.COM" + base},
        {{"C:\\MY.DIR\\EDIT"}, "EXE", "prog=C:\\MY.DIR\\EDIT" + base},
        {{"gedit"}, "", "prog=gedit" + base},
        {{"sub/tool"}, "", "prog=sub/tool" + base},
        // An absolute path is a program, not an option.
        {{"/usr/bin/lettrun"}, "", "prog=/usr/bin/lettrun" + base},
        {{"a", "b"}, "", "prog=b" + base},
        // Languages.
        {{"/le"}, "", "prog= opt= ext= prompt=Parameter: filter=0 lang=2"},
        {{"/LE"}, "", "prog= opt= ext= prompt=Parameter: filter=0 lang=2"},
        {{"/LE", "/LX"}, "", "prog= opt= ext= prompt=Parameter: filter=0 lang=2"},
        {{"/LE", "/L"}, "", "prog= opt= ext= prompt=Parameter: filter=0 lang=2"},
        {{"/LE", "/ld"}, "", "prog=" + base},
        {{"x", "/Le"}, "", "prog=x opt= ext= prompt=Parameter: filter=0 lang=2"},
        // Prompt, options, extensions.
        {{"/PDatei:"}, "", "prog= opt= ext= prompt=Datei: filter=0 lang=1"},
        {{"/p"}, "", "prog= opt= ext= prompt= filter=0 lang=1"},
        {{"/Ox_-y_%z"}, "", "prog= opt=x -y /z ext= prompt=Parameter: filter=0 lang=1"},
        {{"/o-a", "/O"}, "", "prog=" + base},
        {{"/Etxt"}, "", "prog= opt= ext=TXT prompt=Parameter: filter=1 lang=1"},
        {{"/E"}, "", "prog= opt= ext= prompt=Parameter: filter=1 lang=1"},
        {{"/etxt", "/E"}, "", "prog= opt= ext=TXT prompt=Parameter: filter=1 lang=1"},
        {{"/E\xC3\xA4rger-\xC3\x9F"},
         "",
         "prog= opt= ext=\xC3\x84RGER-SS prompt=Parameter: filter=1 lang=1"},
        // Prompts and options may hold a "/".
        {{"/PDatei (txt/ps):"}, "", "prog= opt= ext= prompt=Datei (txt/ps): filter=0 lang=1"},
        {{"/O-o_/tmp/x"}, "", "prog= opt=-o /tmp/x ext= prompt=Parameter: filter=0 lang=1"},
        {{"/Le/x"}, "", "prog= opt= ext= prompt=Parameter: filter=0 lang=2"},
        // Unknown letters and a lone slash are ignored.
        {{"/X", "/", "/Q1"}, "", "prog=" + base},
    };
    for (const Case& c : cases) {
        std::string call;
        for (const std::string& a : c.args) call += a + " ";
        EXPECT_EQ(Show(Apply(c.args, c.ext)), c.options) << call;
    }
}

// An argument that begins with "/" is the program when it names an existing file.
TEST(CommandLine, AnExistingFileIsTheProgram) {
    platform::testing::ScratchDir dir;
    const std::string tool = dir.Write("Ptool", "");  // "/…/Ptool": a program, not a prompt
    EXPECT_EQ(Apply({"/PFrage:", tool}).progFile, tool);
    EXPECT_EQ(Apply({"/PFrage:", tool}).prompt, "Frage:");
    const std::string rsp = dir.Write("call.rsp", tool + "\n/PDatei (txt/ps):\n/O-o_/tmp/x\n");
    const LaunchOptions o = Apply({"@" + rsp});
    EXPECT_EQ(o.progFile, tool);
    EXPECT_EQ(o.prompt, "Datei (txt/ps):");
    EXPECT_EQ(o.progOptions, "-o /tmp/x");
    // A folder is no program: "/tmp" is the option /t, which is none.
    EXPECT_EQ(Apply({"/tmp"}).progFile, "");
}

TEST(CommandLine, UpperCaseExtension) {
    EXPECT_EQ(UpperCaseExtension("markdown"), "MARKDOWN");
    EXPECT_EQ(UpperCaseExtension("\xC3\xBC\xC3\xB6\xC3\xA4\xC3\x9F"), "\xC3\x9C\xC3\x96\xC3\x84SS");
    // Other UTF-8 letters, and bytes that are no UTF-8, stay as they are.
    EXPECT_EQ(UpperCaseExtension("\xC3\xA9x"), "\xC3\xA9X");
    EXPECT_EQ(UpperCaseExtension("\xC3"), "\xC3");
    EXPECT_EQ(UpperCaseExtension("\x84"), "\x84");
}

TEST(CommandLine, ResponseFilesTakeEffectInPlace) {
    platform::testing::ScratchDir dir;
    const std::string file =
        dir.Write("call.rsp", "/LE\r\nfirst\n\n/Pa  b  \r\n/Otail_%x\nsecond.sh");
    LaunchOptions o = Apply({"/Pbefore", "@" + file, "/LD"}, "EXE");
    EXPECT_EQ(Show(o), "prog=second.sh opt=tail /x ext= prompt=a  b   filter=0 lang=1");
    // A later program argument overrides the file's.
    o = Apply({"@" + file, "third"}, "EXE");
    EXPECT_EQ(o.progFile, "third.EXE");
    EXPECT_EQ(o.langIndex, 2);
    // A "@" line names a program: response files do not nest.
    const std::string nested = dir.Write("nested.rsp", "@" + file + "\n");
    EXPECT_EQ(Apply({"@" + nested}).progFile, "@" + file);
}

TEST(CommandLine, AMissingResponseFileStopsTheCall) {
    platform::testing::ScratchDir dir;
    for (const std::string& name : {dir.File("none.rsp"), dir.path().string(), std::string()}) {
        LaunchOptions o;
        const auto missing = ApplyArguments({"/LE", "@" + name, "prog"}, o);
        ASSERT_TRUE(missing) << name;
        EXPECT_EQ(*missing, name);
        EXPECT_EQ(o.langIndex, 2);  // what came before has taken effect
        EXPECT_EQ(o.progFile, "");  // what follows has not
    }
}

TEST(Texts, TableOfTwelveInTwoLanguages) {
    EXPECT_EQ(Text(kCaption, kGerman), "Aufruf: ");
    EXPECT_EQ(Text(kCaption, kEnglish), "Calling: ");
    EXPECT_EQ(Text(kNotFound, kGerman), " nicht gefunden!");
    EXPECT_EQ(Text(kFilterTail, kEnglish), "|all|*.*");
    EXPECT_EQ(Text(kFilterDialogCaption, kGerman), "Datei-Filter");
    EXPECT_EQ(kTexts[23], "File-Filter");
    for (const std::string& text : kTexts) EXPECT_EQ(text.find('\n'), std::string::npos) << text;
    const std::string& usage = Text(kUsageText, kGerman);
    EXPECT_EQ(usage.substr(0, usage.find('\r')), "Kestawel V. 2.31");
    EXPECT_NE(usage.find("\r  /Lx  : Sprache (D,E)\r"), std::string::npos);
    EXPECT_NE(usage.find("\r         (ersetze Leerzeichen durch _ und / durch %)"),
              std::string::npos);
    EXPECT_EQ(UsageBoxText(kGerman), usage + "\r\r" + Text(kUsageText, kEnglish));
    EXPECT_EQ(UsageBoxText(kEnglish), Text(kUsageText, kEnglish));
}

}  // namespace
}  // namespace kestawel
