/*
 * Tests the batch mode on three levels. The first tests call ParseCommandLine and MakeRequest
 * directly, and BatchMain with wrong calls. The BatchRun fixture then runs whole prints inside the
 * test process, with documents, dorrith.INI and ports.ini in a temporary directory of its own, and
 * compares exit code, messages and written files. The Program tests start the built program
 * through a shell, for what only a real process shows: its working directory, its streams, FIFOs
 * and system limits. Exit code 0 stands for a complete print, 1 for a failed or incomplete one and
 * 2 for a wrong call.
 */
#include "dorrith/batch.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <sstream>

namespace dorrith::test {
namespace {

using Args = std::vector<std::string>;

// The message is only searched for this part, so its remaining wording may change without breaking
// the test.
struct WrongCase {
    Args args;
    const char* says;  // part of the message
};

class WrongCall : public ::testing::TestWithParam<WrongCase> {};

// The settings path leads nowhere on purpose: the refusal has to come from the arguments alone.
// Standard output stays empty, so a script reading it does not take an error for a result.
TEST_P(WrongCall, ExitsWithTwoAndSaysWhy) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(BatchMain(GetParam().args, "/nonexistent/dorrith.INI", out, err), kExitWrongCall);
    EXPECT_NE(err.str().find(GetParam().says), std::string::npos) << err.str();
    EXPECT_EQ(out.str(), "");
}

// The copies cases sit just outside the range, 0 below 1 and 256 above 255, and "2x" checks that a
// number with text behind it is not read as 2. Values are given both as a separate argument and
// after "=", since both forms must be checked alike.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrongCall,
    ::testing::Values(WrongCase{{"--print"}, "keine Datei"},
                      WrongCase{{"--output", "x.ps", "a.ps"}, "--print"},
                      WrongCase{{"--print", "--output"}, "--output braucht einen Wert"},
                      WrongCase{{"--print", "--copies", "0", "a.ps"}, "1 bis 255"},
                      WrongCase{{"--print", "--copies=256", "a.ps"}, "1 bis 255"},
                      WrongCase{{"--print", "--copies", "2x", "a.ps"}, "1 bis 255"},
                      WrongCase{{"--print", "--colour", "a.ps"}, "unbekannte Option --colour"},
                      WrongCase{{"--print", "--two-up=1", "a.ps"}, "keinen Wert"},
                      WrongCase{{}, "Fenster"}));

// Covers both ways of giving a value, "--output=o.ps" and "--copies 3". After "--" nothing is an
// option any more, so "--b.ps" arrives as a pattern.
TEST(ParseCommandLine, OptionsAndPatterns) {
    const BatchCall c = ParseCommandLine({"--print", "--output=o.ps", "--two-up", "--duplex",
                                          "--copies", "3", "--dir", "/d", "a.ps", "--", "--b.ps"});
    EXPECT_EQ(c.mode, BatchCall::Mode::Print);
    EXPECT_EQ(c.output, "o.ps");
    EXPECT_TRUE(c.twoUp);
    EXPECT_TRUE(c.duplex);
    EXPECT_EQ(c.copies, 3);
    EXPECT_EQ(c.dir, "/d");
    EXPECT_EQ(c.patterns, (Args{"a.ps", "--b.ps"}));
    EXPECT_EQ(ParseCommandLine({"--help"}).mode, BatchCall::Mode::Help);
}

// The file goes into open and not into patterns, which belong to a print call. The second case
// needs the "--" because its file name begins like an option.
TEST(ParseCommandLine, OneFileAloneOpensTheWindowWithIt) {
    for (const Args& args : {Args{"harbour.ps"}, Args{"--", "--harbour.ps"}}) {
        const BatchCall c = ParseCommandLine(args);
        EXPECT_EQ(c.mode, BatchCall::Mode::Window);
        EXPECT_EQ(c.open, args.back());
        EXPECT_TRUE(c.patterns.empty());
    }
    EXPECT_FALSE(ParseCommandLine({}).open);
    // Two files, or a file with options, is no call of the window.
    EXPECT_EQ(ParseCommandLine({"a.ps", "b.ps"}).mode, BatchCall::Mode::Wrong);
    EXPECT_EQ(ParseCommandLine({"--two-up", "a.ps"}).mode, BatchCall::Mode::Wrong);
}

// Layout, duplex, printer and paper size all differ from the defaults of Config, so a value that
// was not carried over shows up as a wrong one.
TEST(MakeRequest, OptionsLeftOutTakeTheSettings) {
    Config config;
    config.layout = 1;
    config.duplex = 1;
    config.printer = 2;
    config.printFile = "KVD.PS";
    config.paperWidth = 29.7;
    config.paperHeight = 42.0;
    BatchCall call = ParseCommandLine({"--print", "a.ps", "b*.ps"});
    PrintRequest r = MakeRequest(call, config, "/home/u");
    EXPECT_EQ(r.fileList, "a.ps;b*.ps");
    EXPECT_EQ(r.directory, "");
    EXPECT_EQ(r.printer, 2);
    EXPECT_EQ(r.layout, 1);
    EXPECT_EQ(r.duplex, 1);
    EXPECT_EQ(r.copies, 1);
    EXPECT_DOUBLE_EQ(r.paperWidth, 29.7);
    EXPECT_DOUBLE_EQ(r.paperHeight, 42.0);
    EXPECT_FALSE(r.window);

    call = ParseCommandLine({"--print", "--output", "out.ps", "--dir", "/docs", "a.ps"});
    r = MakeRequest(call, config, "/home/u");
    // Giving --output overrides the stored printer 2: 0 selects the print file.
    EXPECT_EQ(r.printer, 0);
    EXPECT_EQ(OutputName(r), "/home/u/out.ps");  // where the command was given
    // The two directories are independent: --dir says where the patterns are searched, while a
    // relative --output is joined with the directory the command was started in.
    EXPECT_EQ(r.directory, "/docs");
    call = ParseCommandLine({"--print", "--output", "lpt4", "a.ps"});
    // A port name is recognised in small letters too, and takes the place of the stored printer.
    EXPECT_EQ(MakeRequest(call, config, "/home/u").printer, 4);
}

class BatchRun : public ::testing::Test {
protected:
    // Does what the program does after parsing: reads the settings and runs the batch. An empty
    // `settings` writes no file, so the defaults apply, or whatever an earlier call in the same
    // test left behind. The mode check does not stop the helper; a wrongly parsed call still runs
    // and its message is shown with the failure.
    int Run(const Args& args, const std::string& settings = "") {
        if (!settings.empty()) WriteFile(dir_ / "dorrith.INI", settings);
        std::ostringstream err;
        // The temporary directory also serves as the folder of ports.ini, which keeps the user's
        // own ports out of the tests.
        BatchPrintEnvironment env(err, dir_.path().string());
        const BatchCall call = ParseCommandLine(args);
        EXPECT_EQ(call.mode, BatchCall::Mode::Print) << call.error;
        const int rc = RunBatch(call, ReadConfig(dir_ / "dorrith.INI"), dir_.path().string(), env,
                                err, dir_ / "dorrith.INI");
        // Replaced on each call, so a test with several runs sees the messages of the last one
        // only.
        err_ = err.str();
        return rc;
    }

    TempDir dir_;
    std::string err_;
};

TEST_F(BatchRun, PrintsAndExitsWithZero) {
    WriteFile(dir_ / "a.ps", "%!PS\n%%Page: 1 1\nA\n%%Page: 2 2\nB\n");
    // The remark behind Layout=1 and the decimal comma in PaperWidth belong to the test: neither
    // may disturb the run. Printer=3 has to give way to --output.
    const std::string settings = "[Config]\nLayout=1 ; two-up\nPrinter=3\nPaperWidth=21,0\n";
    EXPECT_EQ(Run({"--print", "--output", dir_ / "out.ps", "--copies", "2", "--dir",
                   dir_.path().string(), "a.ps"},
                  settings),
              kExitOk);
    EXPECT_EQ(err_, "");
    const std::vector<std::string> jobs = SplitJobs(ReadFile(dir_ / "out.ps"));
    // One file with two copies gives two jobs in the same output.
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_NE(jobs[0].find("newpage"), std::string::npos);  // the settings' layout
    EXPECT_EQ(ReadFile(dir_ / "dorrith.INI"), settings);    // read, never written
}

// The missing pattern stands first in the list, which shows that the walk goes on after it. The
// exit code is 1 although a job was written, so a script notices the gap.
TEST_F(BatchRun, MissingPatternExitsWithOneAfterPrintingTheRest) {
    WriteFile(dir_ / "a.ps", "%!PS\n");
    EXPECT_EQ(Run({"--print", "--output", dir_ / "out.ps", "--dir", dir_.path().string(), "nix.ps",
                   "a.ps"}),
              kExitFailed);
    EXPECT_EQ(err_, "NIX.PS nicht gefunden!\n");
    EXPECT_EQ(SplitJobs(ReadFile(dir_ / "out.ps")).size(), 1u);
}

// On Linux, /dev/full can be opened but refuses each write with "no space left", which gives a
// write error without filling a disk.
TEST_F(BatchRun, WriteErrorExitsWithOne) {
    WriteFile(dir_ / "a.ps", "%!PS\n");
    WriteFile(dir_ / "ports.ini", "[Ports]\nLPT1=/dev/full\n");
    EXPECT_EQ(Run({"--print", "--output", "LPT1", "--dir", dir_.path().string(), "a.ps"}),
              kExitFailed);
    // The window's words, then what the system said.
    EXPECT_EQ(err_,
              "Fehler beim Schreiben nach LPT1\n"
              "dorrith: LPT1: kein Platz mehr auf dem Datenträger\n");
}

// Exit code 1 and not 2: the call itself is well formed, and only the system refuses the file.
TEST_F(BatchRun, OutputThatCannotBeOpenedExitsWithOne) {
    WriteFile(dir_ / "a.ps", "%!PS\n");
    EXPECT_EQ(Run({"--print", "--output", dir_ / "no/such/dir/out.ps", "--dir",
                   dir_.path().string(), "a.ps"}),
              kExitFailed);
    EXPECT_NE(err_.find("no/such/dir/out.ps"), std::string::npos) << err_;
}

// A height of 1 cm is exactly used up by the two margins of 0.5 cm, the largest value PaperUsable
// refuses. The missing output shows that the check comes before anything is opened.
TEST_F(BatchRun, PaperTooSmallForTheMarginsIsAWrongCall) {
    WriteFile(dir_ / "a.ps", "%!PS\n");
    EXPECT_EQ(Run({"--print", "--output", dir_ / "out.ps", "a.ps"}, "[Config]\nPaperHeight=1\n"),
              kExitWrongCall);
    EXPECT_FALSE(fs::exists(dir_ / "out.ps"));
}

// A settings file may name a path anywhere on the disk, so a batch run does not write to it unless
// the user gives that path with --output. The victim's unchanged text shows that the refusal comes
// before any writing.
TEST_F(BatchRun, OutputPathFromTheSettingsNeedsTheOption) {
    WriteFile(dir_ / "a.ps", "%!PS\n");
    WriteFile(dir_ / "victim", "keep\n");
    const std::string settings = "[Config]\nPrinter=0\nPrintFile=" + dir_ / "victim" + "\n";
    EXPECT_EQ(Run({"--print", "--dir", dir_.path().string(), "a.ps"}, settings), kExitWrongCall);
    EXPECT_NE(err_.find("--output"), std::string::npos) << err_;
    EXPECT_EQ(ReadFile(dir_ / "victim"), "keep\n");
    // A plain name goes into the directory, as the window does it.
    EXPECT_EQ(Run({"--print", "--dir", dir_.path().string(), "a.ps"},
                  "[Config]\nPrinter=0\nPrintFile=sammel.prn\n"),
              kExitOk);
    EXPECT_EQ(SplitJobs(ReadFile(dir_ / "sammel.prn")).size(), 1u);
}

TEST_F(BatchRun, StoredPrinterOutsideTheGroupPrintsOnTheDefaultPortAsTheWindowDoes) {
    WriteFile(dir_ / "a.ps", "%!PS\n");
    WriteFile(dir_ / "lpt3.prn", "");
    WriteFile(dir_ / "ports.ini", "[Ports]\nLPT3=" + dir_ / "lpt3.prn" + "\n");
    // One value just above the range, one far above and one below. PrintRequest takes any printer
    // outside 1 to 4 as the print file, so without the correction in ReadConfig these runs would
    // write stray.prn.
    for (const char* printer : {"9", "-1", "5"}) {
        // Emptied for each round, so the count of one job below cannot come from an earlier round.
        WriteFile(dir_ / "lpt3.prn", "");
        const std::string settings =
            std::string("[Config]\nPrinter=") + printer + "\nPrintFile=stray.prn\n";
        EXPECT_EQ(Run({"--print", "--dir", dir_.path().string(), "a.ps"}, settings), kExitOk)
            << printer << ": " << err_;
        EXPECT_EQ(ReadConfig(dir_ / "dorrith.INI").printer, 3) << printer;
        EXPECT_EQ(SplitJobs(ReadFile(dir_ / "lpt3.prn")).size(), 1u) << printer;
        EXPECT_FALSE(fs::exists(dir_ / "stray.prn")) << printer;
    }
}

// Nothing a run does may cost the user data: an output that is also an input, one that a
// folder's settings point elsewhere, a run that prints nothing.
TEST_F(BatchRun, AnInputThatIsTheOutputIsNeverEmptied) {
    const std::string doc = ReadFile(Fixture("harbour.ps"));
    WriteFile(dir_ / "report.ps", doc);
    fs::create_symlink(dir_ / "report.ps", dir_.path() / "link.ps");
    fs::create_hard_link(dir_ / "report.ps", dir_.path() / "hard.ps");
    // The same file under its own name, through a symbolic link and through a hard link. Comparing
    // names would catch only the first, so the output has to be recognised by the file behind the
    // name.
    for (const char* output : {"report.ps", "link.ps", "hard.ps"}) {
        EXPECT_EQ(
            Run({"--print", "--output", dir_ / output, "--dir", dir_.path().string(), "report.ps"}),
            kExitFailed)
            << output;
        // The only match is skipped as the output, so the pattern counts as one that found
        // nothing.
        EXPECT_EQ(err_, "REPORT.PS nicht gefunden!\n") << output;
        EXPECT_EQ(ReadFile(dir_ / "report.ps"), doc) << output;
    }
}

// The pattern matches both files. a.ps is the output and is skipped as an input, then receives the
// job made from b.ps; the pattern has still found a file to print, so the exit code is 0.
TEST_F(BatchRun, APrintFileThatNamesAnInputSkipsItAndKeepsTheOtherInputs) {
    WriteFile(dir_ / "a.ps", "%!PS\n(a)\n");
    WriteFile(dir_ / "b.ps", "%!PS\n(b)\n");
    EXPECT_EQ(Run({"--print", "--dir", dir_.path().string(), "*.ps"},
                  "[Config]\nPrinter=0\nPrintFile=a.ps\n"),
              kExitOk)
        << err_;
    const std::vector<std::string> jobs = SplitJobs(ReadFile(dir_ / "a.ps"));
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_NE(jobs[0].find("(b)"), std::string::npos);
    EXPECT_EQ(ReadFile(dir_ / "b.ps"), "%!PS\n(b)\n");
}

TEST_F(BatchRun, WhatTheSettingsNameIsOnlyWrittenAsAPlainFile) {
    WriteFile(dir_ / "a.ps", "%!PS\n");
    WriteFile(dir_ / "victim", "the user's own file\n");
    fs::create_symlink(dir_ / "victim", dir_.path() / "KVD.PS");
    // A FIFO opened for writing normally blocks until somebody reads it, so it has to be refused
    // before the open.
    ASSERT_EQ(::mkfifo((dir_ / "FIFO.PS").c_str(), 0600), 0);
    struct Case {
        const char* printFile;
        const char* says;
    };
    // Each case writes its own settings first, then lets them name the output: a link to another
    // file, the settings file itself, and a FIFO. The three are refused with different words,
    // which tells which check took effect.
    for (const Case& c :
         {Case{"KVD.PS", "symbolischer Link"}, Case{"dorrith.INI", "Einstellungsdatei"},
          Case{"FIFO.PS", "keine gewöhnliche Datei"}}) {
        const std::string settings =
            std::string("[Config]\nPrinter=0\nPrintFile=") + c.printFile + "\n";
        EXPECT_EQ(Run({"--print", "--dir", dir_.path().string(), "a.ps"}, settings), kExitFailed)
            << c.printFile;
        EXPECT_NE(err_.find(c.says), std::string::npos) << err_;
        // Matters most for the second case, where the settings file names itself as the output and
        // a job would overwrite it.
        EXPECT_EQ(ReadFile(dir_ / "dorrith.INI"), settings);
    }
    EXPECT_EQ(ReadFile(dir_ / "victim"), "the user's own file\n");
}

TEST_F(BatchRun, ARunThatPrintsNothingLeavesThePrintFileAsItWas) {
    WriteFile(dir_ / "out.ps", "last week's jobs\n");
    // A typo, and a pattern whose only match is the output itself.
    for (const char* pattern : {"reprot.ps", "out*.ps"}) {
        EXPECT_EQ(
            Run({"--print", "--output", dir_ / "out.ps", "--dir", dir_.path().string(), pattern}),
            kExitFailed)
            << pattern;
        EXPECT_EQ(err_, common::print::NotFoundMessage(pattern) + "\n");
        EXPECT_EQ(ReadFile(dir_ / "out.ps"), "last week's jobs\n") << pattern;
    }
    // A fresh output is not made for nothing either.
    EXPECT_EQ(
        Run({"--print", "--output", dir_ / "new.ps", "--dir", dir_.path().string(), "none*.ps"}),
        kExitFailed);
    EXPECT_FALSE(fs::exists(dir_ / "new.ps"));
}

TEST_F(BatchRun, APrinterProgramsFailureIsToldWithItsExitStatus) {
    WriteFile(dir_ / "a.ps", "%!PS\n");
    // An entry that begins with "|" names a program that is fed the job. The first one exits with
    // 3; in the second the shell sends SIGTERM to itself, as "$$" is its own process number, so
    // both kinds of failing end are covered.
    WriteFile(dir_ / "ports.ini",
              "[Ports]\nLPT1=|sh -c \"exit 3\"\nLPT2=|sh -c \"kill -TERM $$\"\n");
    EXPECT_EQ(Run({"--print", "--output", "LPT1", "--dir", dir_.path().string(), "a.ps"}),
              kExitFailed);
    EXPECT_NE(err_.find("Fehler beim Schreiben nach LPT1\n"), std::string::npos) << err_;
    EXPECT_NE(err_.find("dorrith: LPT1 (sh): Exit-Status 3\n"), std::string::npos) << err_;
    EXPECT_EQ(Run({"--print", "--output", "LPT2", "--dir", dir_.path().string(), "a.ps"}),
              kExitFailed);
    // SIGTERM has number 15; a program ended by a signal has no exit status to tell.
    EXPECT_NE(err_.find("dorrith: LPT2 (sh): Signal 15"), std::string::npos) << err_;
    // A typo starts no program, so its failure on an empty job is not told either.
    EXPECT_EQ(Run({"--print", "--output", "LPT1", "--dir", dir_.path().string(), "a.sp"}),
              kExitFailed);
    // The same failing port as in the first run, yet the message about the pattern stands alone:
    // no job was written, so the program was not started.
    EXPECT_EQ(err_, "A.SP nicht gefunden!\n");
}

TEST_F(BatchRun, APortThatCannotBeOpenedIsNamedInGerman) {
    WriteFile(dir_ / "a.ps", "%!PS\n");
    WriteFile(dir_ / "ports.ini", "[Ports]\nLPT1=/dev/no-such-printer\n");
    EXPECT_EQ(Run({"--print", "--output", "LPT1", "--dir", dir_.path().string(), "a.ps"}),
              kExitFailed);
    // The message names the port, the device behind it and the ports.ini it came from, so the user
    // knows which file to correct. The whole text is compared, which also shows that no second
    // message follows.
    EXPECT_EQ(err_,
              "LPT1 (/dev/no-such-printer) lässt sich nicht öffnen: nicht vorhanden (Ports "
              "stehen in " +
                  dir_ / "ports.ini" + ")\n");
}

TEST(SettingsFileName, IsTheProgramNameWithoutItsExtensionInTheDirectory) {
    struct Case {
        const char* directory;
        const char* program;
        const char* file;
    };
    // A slash at the end of the directory is not doubled. In "dorrith-2.11" the part after the
    // last point counts as the extension, so the settings file is called dorrith-2.INI.
    for (const Case& c : {Case{"/work", "dorrith", "/work/dorrith.INI"},
                          Case{"/work/", "dorrith", "/work/dorrith.INI"},
                          // Never the program file itself.
                          Case{"/opt/bin", "dorrith.AppImage", "/opt/bin/dorrith.INI"},
                          Case{"/opt/bin", "dorrith-2.11", "/opt/bin/dorrith-2.INI"}})
        EXPECT_EQ(SettingsFileName(c.directory, c.program), c.file) << c.program;
}

// The real program, started as a user would from a shell.
int RunProgram(const Args& args, const std::string& cwd, std::string& out, std::string& err) {
    // Kept apart from `cwd`, so the captured streams cannot be matched by a pattern or be mistaken
    // for files the program wrote.
    TempDir io;
    // Bounded, so that a run that blocks fails instead of holding the tests.
    std::string cmd = "cd '" + cwd + "' && timeout 60 " + std::string(DORRITH_PROGRAM);
    // The single quotes keep the shell from expanding "*.ps", so the program receives the pattern
    // and searches for itself. An argument that contains a single quote would break the command.
    for (const std::string& a : args) cmd += " '" + a + "'";
    cmd += " >'" + io / "out" + "' 2>'" + io / "err" + "'";
    const int status = std::system(cmd.c_str());
    out = ReadFile(io / "out");
    err = ReadFile(io / "err");
    // Gives -1 when the shell itself did not exit normally. A run cut off by timeout gives 124,
    // which matches none of the exit codes expected here.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Program, BatchModeFromTheCommandLine) {
    TempDir dir;
    // Found through the working directory, as for a user: the first run below gives no --output
    // and must take its print file from here.
    WriteFile(dir / "dorrith.INI", "[Config]\nPrinter=0\nPrintFile=from-settings.ps\n");
    fs::copy_file(Fixture("harbour.ps"), dir.path() / "harbour.ps");
    std::string out;
    std::string err;
    EXPECT_EQ(RunProgram({"--print", "--two-up", "*.ps"}, dir.path().string(), out, err), 0) << err;
    EXPECT_EQ(err, "");
    EXPECT_EQ(SplitJobs(ReadFile(dir / "from-settings.ps")).size(), 1u);

    EXPECT_EQ(
        RunProgram({"--print", "--output", "x.ps", "missing.ps"}, dir.path().string(), out, err),
        1);
    EXPECT_EQ(err, "MISSING.PS nicht gefunden!\n");
    // The value "x" makes the call wrong, so this ends with 2 before a.ps is looked for, which
    // does not even exist here.
    EXPECT_EQ(RunProgram({"--print", "--copies", "x", "a.ps"}, dir.path().string(), out, err), 2);
    EXPECT_EQ(RunProgram({"--help"}, dir.path().string(), out, err), 0);
    EXPECT_NE(out.find("--print"), std::string::npos);
    EXPECT_NE(out.find("--two-up"), std::string::npos);
    EXPECT_EQ(RunProgram({"--version"}, dir.path().string(), out, err), 0);
    EXPECT_EQ(out, "dorrith 2.11\n");  // the Info box's version
}

// The crash of old: a settings file that cannot be read. It is named once on stderr, the run
// prints with the defaults, and the file stays what it was.
TEST(Program, UnreadableSettingsAreReportedOnceAndLeftAlone) {
    TempDir dir;
    fs::copy_file(Fixture("harbour.ps"), dir.path() / "harbour.ps");
    // Holds valid settings, so following the link would succeed without a message. The expected
    // message therefore proves that the link was refused and not merely unreadable.
    WriteFile(dir / "victim", "[Config]\nPrinter=0\nPrintFile=victim\n");
    // `make` puts something in the place of dorrith.INI, and `reason` is the part of the message
    // that differs. The place must be free when `make` runs, which the removal at the end of each
    // round ensures.
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"directory", [&] { fs::create_directory(dir.path() / "dorrith.INI"); },
         "ist ein Verzeichnis"},
        {"fifo", [&] { ASSERT_EQ(mkfifo((dir / "dorrith.INI").c_str(), 0600), 0); },
         "keine gewöhnliche Datei"},
        // The folder's settings may point anywhere; a link is never followed.
        {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", dir.path() / "dorrith.INI"); },
         "ein symbolischer Link, dem nicht gefolgt wird"},
        {"link to a file", [&] { fs::create_symlink(dir / "victim", dir.path() / "dorrith.INI"); },
         "ein symbolischer Link, dem nicht gefolgt wird"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        // symlink_status looks at the link itself and not at its target, so a link replaced by a
        // plain file would be noticed in the comparison after the run.
        const fs::file_type type = fs::symlink_status(dir / "dorrith.INI").type();
        std::string out;
        std::string err;
        EXPECT_EQ(RunProgram({"--print", "--output", "out.ps", "harbour.ps"}, dir.path().string(),
                             out, err),
                  0);
        EXPECT_EQ(err, "dorrith: Die Einstellungsdatei " + dir / "dorrith.INI" +
                           " kann nicht gelesen werden (" + c.reason +
                           "). Es gelten die Voreinstellungen; die Datei bleibt unverändert.\n");
        // The rounds share out.ps, so a single job also shows that each run replaces the earlier
        // output and does not append to it.
        EXPECT_EQ(SplitJobs(ReadFile(dir / "out.ps")).size(), 1u);
        EXPECT_EQ(fs::symlink_status(dir / "dorrith.INI").type(), type);
        // Removes a link without touching its target, so the victim and /dev/zero stay as they
        // are.
        fs::remove(dir / "dorrith.INI");
    }
}

// An output that cannot be written is told with the system's true reason, in German: a loop
// of links, a folder for a file, a missing folder, an unwritable one, a file size limit.
TEST(Program, OutputFailuresNameTheirReasonInGerman) {
    TempDir dir;
    fs::copy_file(Fixture("harbour.ps"), dir.path() / "harbour.ps");
    // The two links point at each other, so resolving either of them never arrives at a file and
    // the system reports too many levels.
    fs::create_symlink("l2", dir.path() / "l1");
    fs::create_symlink("l1", dir.path() / "l2");
    fs::create_directory(dir.path() / "folder");
    fs::create_directory(dir.path() / "locked");
    ::chmod((dir / "locked").c_str(), 0500);
    struct Case {
        const char* output;
        std::string message;
    };
    std::vector<Case> cases = {
        {"l1", dir / "l1" + " lässt sich nicht anlegen: zu viele Ebenen symbolischer Links"},
        {"folder", dir / "folder" + " ist ein Verzeichnis"},
        {"weg/out.ps", dir / "weg/out.ps" + " lässt sich nicht anlegen: nicht vorhanden"},
    };
    if (geteuid() != 0)  // root writes anywhere
        cases.push_back({"locked/out.ps",
                         dir / "locked/out.ps" + " lässt sich nicht anlegen: keine Berechtigung"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        std::string out, err;
        EXPECT_EQ(RunProgram({"--print", "--output", c.output, "harbour.ps"}, dir.path().string(),
                             out, err),
                  1);
        EXPECT_EQ(err, c.message + "\n");
    }
    ::chmod((dir / "locked").c_str(), 0700);

    // At least 64 KiB, far more than the size limit set below, so the write is sure to hit it.
    std::string big = "%!PS\n";
    while (big.size() < 64 * 1024) big += "% a line of the document\n";
    WriteFile(dir / "big.ps", big);
    // The limit of 8 blocks is 4 or 8 KiB, depending on the shell's block size. Exceeding it
    // normally kills the process with SIGXFSZ; the empty trap makes the shell ignore that signal,
    // and this is inherited through exec, so the program gets a failed write instead. With exec
    // the status is the program's own.
    const std::string cmd = "cd '" + dir.path().string() + "' && trap '' XFSZ; ulimit -f 8; " +
                            "exec " + DORRITH_PROGRAM + " --print --output out.ps big.ps 2>'" +
                            dir / "err" + "'";
    const int status = std::system(cmd.c_str());
    // A normal exit is required as well as the code 1: a program killed by the signal would have
    // reported nothing.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    EXPECT_NE(ReadFile(dir / "err").find(dir / "out.ps" + ": Datei zu groß"), std::string::npos)
        << ReadFile(dir / "err");
}

TEST(Program, FifosNeverHoldTheRun) {
    TempDir dir;
    // Nobody ever opens the other end, so a plain open of this FIFO would wait until the time
    // limit in RunProgram ends the run.
    ASSERT_EQ(::mkfifo((dir / "pipe.ps").c_str(), 0600), 0);
    WriteFile(dir / "a.ps", "%!PS\n");
    std::string out, err;
    // A FIFO named as input is no file to print; one named as output is no file to write.
    EXPECT_EQ(
        RunProgram({"--print", "--output", "out.ps", "pipe.ps"}, dir.path().string(), out, err), 1);
    EXPECT_EQ(err, "PIPE.PS nicht gefunden!\n");
    EXPECT_EQ(RunProgram({"--print", "--output", "pipe.ps", "a.ps"}, dir.path().string(), out, err),
              1);
    EXPECT_NE(err.find("keine gewöhnliche Datei"), std::string::npos) << err;
    EXPECT_EQ(
        RunProgram({"--print", "--output", "/dev/null", "a.ps"}, dir.path().string(), out, err), 1);
    // A device is refused when it is named directly as the output file, although ports.ini may
    // connect a port to one, as the test with /dev/full does.
    EXPECT_NE(err.find("keine gewöhnliche Datei"), std::string::npos) << err;
}

}  // namespace
}  // namespace dorrith::test
