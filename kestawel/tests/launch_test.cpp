/*
 * Checks how a program, its option string and a chosen file name become the text the window shows
 * and the argument list that is started. The table tests feed literal cases to the forming
 * functions and compare whole results. The last test needs real files, so it works in a scratch
 * directory that it makes the current one, and compares finding a program with being able to start
 * it.
 */
#include "kestawel/launch.h"

#include "platform/process.h"
#include "platform/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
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
    // Options and file are each joined with one space, so empty options leave two. The extension
    // comes with its dot only when the name holds none: "report" becomes "report.TXT", while
    // "./report" stays as it is because of its leading dot.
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

// The options split as a C runtime splits them; the file is one argument whatever it holds.
TEST(Launch, OptionsSplitTheFileIsOneArgument) {
    using Args = std::vector<std::string>;
    struct Case {
        std::string program, options, file;
        Args argv;
    };
    const Case cases[] = {
        {"edit", "-p", "report.TXT", {"edit", "-p", "report.TXT"}},
        {"edit", "", "report.TXT", {"edit", "report.TXT"}},
        {"edit", "", "", {"edit"}},
        {"edit", "-a  -b", "my report", {"edit", "-a", "-b", "my report"}},
        {"edit", "-c \"echo a b\" x\\\"y", "", {"edit", "-c", "echo a b", "x\"y"}},
        {"/opt/My Tools/edit", "", "a;b", {"/opt/My Tools/edit", "a;b"}},
        {"edit", "", "\"my report\" $(rm)", {"edit", "\"my report\" $(rm)"}},
        {"edit", "", "/srv/my dir/file one.txt", {"edit", "/srv/my dir/file one.txt"}},
        // A name that begins with "-" is no option of the program.
        {"edit",
         "-p",
         "--print --printer PDF x.txt",
         {"edit", "-p", "./--print --printer PDF x.txt"}},
        {"edit", "", "-", {"edit", "./-"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartArguments(c.program, c.options, c.file), c.argv) << c.file;
}

// What the window shows splits back into what is started.
TEST(Launch, QuotedArgumentsSplitBack) {
    // The second list holds what simple quoting loses: an empty argument, a backslash at the end,
    // a backslash before a quote, and a tab.
    const std::vector<std::vector<std::string>> lists = {
        {"sh", "-c", "rm -rf ~/x; echo \"done\""},
        {"edit", "", "a\\", "b\\\"c", "tab\there", "plain"},
        {"/opt/My Tools/edit", "caf\xe9 1.txt"},
    };
    for (const auto& argv : lists)
        EXPECT_EQ(platform::SplitCommandLine(QuoteArguments(argv)), argv) << QuoteArguments(argv);
    EXPECT_EQ(QuoteArguments({"sh", "-c", "echo hi"}), "sh -c \"echo hi\"");
}

TEST(Launch, ProgramsAreFoundAsAShellFindsThem) {
    platform::testing::ScratchDir dir;
    const std::string tool = dir.Write("tool", "#!/bin/sh\n");
    std::filesystem::create_directory(dir.File("sub"));
    // The current directory belongs to the whole process, so it is put back at the end; EXPECT,
    // unlike ASSERT, lets a failed check still get there.
    const std::string saved = std::filesystem::current_path().string();
    std::filesystem::current_path(dir.path());
    // The file has no execute permission yet, but is found all the same: finding and being
    // startable are separate questions.
    EXPECT_EQ(ResolveProgram(tool), tool);
    EXPECT_EQ(ResolveProgram(dir.File("none")), "");
    EXPECT_EQ(ResolveProgram(dir.File("sub")), "");
    EXPECT_EQ(ResolveProgram("tool"), "./tool");  // only here, not on PATH
    EXPECT_EQ(ResolveProgram("sub"), "");
    EXPECT_EQ(ResolveProgram("sh"), "sh");
    EXPECT_EQ(ResolveProgram(""), "");
    // Why a program cannot be started.
    const std::string noexec = dir.Write("noexec", "#!/bin/sh\n");
    EXPECT_EQ(platform::StartProblem(noexec), EACCES);
    EXPECT_EQ(platform::StartProblem(dir.File("sub")), EISDIR);
    EXPECT_EQ(platform::StartProblem(dir.File("none")), ENOENT);
    EXPECT_EQ(platform::StartProblem("no-such-program-here"), ENOENT);
    EXPECT_EQ(platform::StartProblem("sh"), 0);
    // With the right to execute, the file passes the check that gives EACCES for "noexec", which
    // has the same content.
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    EXPECT_EQ(platform::StartProblem(tool), 0);
    // An installed program wins over a file of the same name in the folder.
    dir.Write("sh", "");
    EXPECT_EQ(ResolveProgram("sh"), "sh");
    std::filesystem::current_path(saved);
}

}  // namespace
}  // namespace kestawel
