#include "kestawel/launch.h"

#include "platform/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace kestawel {
namespace {

TEST(Launch, CommandLineAsFormed) {
    struct Case {
        std::string options, text, defExt, line;
    };
    const Case cases[] = {
        {"-p", "report", "TXT", "EDIT.EXE -p report.TXT"},
        {"-p", "notes.md", "TXT", "EDIT.EXE -p notes.md"},
        {"", "report", "TXT", "EDIT.EXE  report.TXT"},
        {"", "", "TXT", "EDIT.EXE  .TXT"},
        {"", "", "", "EDIT.EXE  "},
        {"-p", "my report", "", "EDIT.EXE -p my report"},
        {"", "./report", "TXT", "EDIT.EXE  ./report"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommandLine("EDIT.EXE", c.options, FileArgument(c.text, c.defExt)), c.line)
            << c.text;
}

TEST(Launch, ArgumentsSplitWithoutAShell) {
    using Args = std::vector<std::string>;
    EXPECT_EQ(StartArguments("edit", "-p", "report.TXT"), (Args{"edit", "-p", "report.TXT"}));
    EXPECT_EQ(StartArguments("edit", "", "report.TXT"), (Args{"edit", "report.TXT"}));
    EXPECT_EQ(StartArguments("edit", "", ""), (Args{"edit"}));
    EXPECT_EQ(StartArguments("edit", "-a  -b", "my report"),
              (Args{"edit", "-a", "-b", "my", "report"}));
    EXPECT_EQ(StartArguments("/opt/My Tools/edit", "", "a;b"), (Args{"/opt/My Tools/edit", "a;b"}));
    EXPECT_EQ(StartArguments("edit", "", "\"my report\" $(rm)"),
              (Args{"edit", "my report", "$(rm)"}));
}

TEST(Launch, ProgramsAreFoundAsAShellFindsThem) {
    platform::testing::ScratchDir dir;
    const std::string tool = dir.Write("tool", "#!/bin/sh\n");
    std::filesystem::create_directory(dir.File("sub"));
    const std::string saved = std::filesystem::current_path().string();
    std::filesystem::current_path(dir.path());
    EXPECT_EQ(ResolveProgram(tool), tool);
    EXPECT_EQ(ResolveProgram(dir.File("none")), "");
    EXPECT_EQ(ResolveProgram(dir.File("sub")), "");
    EXPECT_EQ(ResolveProgram("tool"), "./tool");  // only here, not on PATH
    EXPECT_EQ(ResolveProgram("sub"), "");
    EXPECT_EQ(ResolveProgram("sh"), "sh");
    EXPECT_EQ(ResolveProgram(""), "");
    // An installed program wins over a file of the same name in the folder.
    dir.Write("sh", "");
    EXPECT_EQ(ResolveProgram("sh"), "sh");
    std::filesystem::current_path(saved);
}

}  // namespace
}  // namespace kestawel
