// The batch mode: the command line, and the program run as a user runs it, with its own
// home folder for the settings.
#include "collavo/batch.h"
#include "collavo/tests/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace collavo {
namespace {

using testing::Fixture;
using testing::Ran;
using testing::ReadFile;
using testing::ScratchDir;

// Runs each argument list through ParseCommandLine alone, without starting the program. What is
// compared depends on the mode: a wrong call must carry an error text, a window call its sheet, a
// print call its sheet and output.
TEST(BatchCommandLine, Calls) {
    using Mode = BatchCall::Mode;
    struct Case {
        std::vector<std::string> args;
        Mode mode;
        std::string sheet, output;
    };
    // Both spellings, "--output o.ps" and "--output=o.ps", and either order of the options give
    // the same call. An output needs a sheet to print, so "--output o.ps" alone is Wrong, and so
    // is an empty "--output=".
    const Case cases[] = {
        {{}, Mode::Window, "", ""},
        {{"--print", "a.kvd", "--output", "o.ps"}, Mode::Print, "a.kvd", "o.ps"},
        {{"--output=o.ps", "--print=a.kvd"}, Mode::Print, "a.kvd", "o.ps"},
        {{"--print", "a.kvd"}, Mode::Print, "a.kvd", ""},
        {{"--help"}, Mode::Help, "", ""},
        {{"--version"}, Mode::Version, "", ""},
        {{"--print"}, Mode::Wrong, "", ""},
        {{"--print", "a.kvd", "b.kvd"}, Mode::Wrong, "", ""},
        {{"--output", "o.ps"}, Mode::Wrong, "", ""},
        {{"--print", "a.kvd", "--output="}, Mode::Wrong, "", ""},
        {{"--print", "a.kvd", "--two-up"}, Mode::Wrong, "", ""},
        {{"a.kvd"}, Mode::Window, "a.kvd", ""},
        {{"a.kvd", "b.kvd"}, Mode::Wrong, "", ""},
    };
    for (const Case& c : cases) {
        const BatchCall call = ParseCommandLine(c.args);
        // The first row has no arguments, so args[0] may only be read after the check for an empty
        // list.
        EXPECT_EQ(call.mode, c.mode) << (c.args.empty() ? "" : c.args[0]);
        if (c.mode == Mode::Wrong) {
            EXPECT_FALSE(call.error.empty());
        }
        // An unset sheet counts as "" here, which is what the row without arguments expects.
        if (c.mode == Mode::Window) {
            EXPECT_EQ(call.open.value_or(""), c.sheet);
        }
        if (c.mode != Mode::Print) continue;
        EXPECT_EQ(call.sheetFile, c.sheet);
        EXPECT_EQ(call.output.value_or(""), c.output);
    }
}

// Runs collavo with HOME in `home`; stdout and stderr together.
Ran Collavo(const ScratchDir& home, const std::string& args) {
    // The cd lets relative names such as blatt.kvd and job.ps mean files in the scratch folder,
    // and the two variables keep the settings and ports of the user who runs the tests out of
    // play. The arguments go in unquoted so that the shell splits them into words; a test that
    // passes a whole path puts its own quotes around it.
    const std::string command = "cd '" + home.path().string() + "' && HOME='" +
                                home.path().string() + "' XDG_CONFIG_HOME='" +
                                home.File(".config") + "' " + COLLAVO_PROGRAM + " " + args;
    return testing::Shell(command);
}

// Writes blatt.kvd with two frames: the first places the EPS file, the second has the text itself
// as its Name. "2,0" and "15.5" mix both decimal forms on purpose of the check in
// WritesTheSheetJob. A test calls this again to point the sheet at another EPS file.
std::string Sheet(const ScratchDir& dir, const std::string& eps) {
    return dir.Write("blatt.kvd", "[Global]\nCount=2\n[Frame01]\nName=" + eps +
                                      "\nBBox=1\nXOrigin=2,0\nYOrigin=15.5\n"
                                      "[Frame02]\nName=Gr\xC3\xB6\xC3\x9F"
                                      "e\nBBox=2\n"
                                      "XOrigin=3.0\nYOrigin=13.0\n");
}

TEST(Batch, WritesTheSheetJob) {
    ScratchDir home;
    Sheet(home, Fixture("gnuplot-sine.eps"));
    const Ran run = Collavo(home, "--print blatt.kvd --output job.ps");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string job = ReadFile(home.File("job.ps"));
    // Searching backwards from position 0 can only match at the very start, so the result 0 means
    // that the job begins with these two lines, CR LF included.
    EXPECT_EQ(job.rfind("%!PS-Adobe\r\n%%Creator: Collavo-Print-Utility\r\n", 0), 0u);
    // The box origin (a comma read), then the bounding box corner taken off in points.
    EXPECT_NE(job.find(" 2.0 cm 15.5 cm translate\r\n-50 -50 translate\r\n"), std::string::npos);
    // The sheet holds the text in UTF-8, where the "ö" is the two bytes C3 B6; the job must hold
    // the single byte F6. The literal is split because the "e" would otherwise be read as a
    // further digit of the hex escape.
    EXPECT_NE(job.find("(Gr\xF6\xDF"
                       "e) show\r\n"),
              std::string::npos);
    // Ghostscript runs the whole job without drawing a page, so its exit status tells whether the
    // PostScript works, which the text searches above cannot.
    const Ran gs = testing::Shell(std::string(GS_PROGRAM) +
                                  " -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" +
                                  home.File("job.ps") + "'");
    EXPECT_EQ(gs.status, 0) << gs.output;
}

TEST(Batch, WithoutOutputTakesThePrintFileOfTheSettings) {
    ScratchDir home;
    Sheet(home, Fixture("binary-image.eps"));
    std::filesystem::create_directories(home.File("Documents"));
    std::filesystem::create_directories(home.File("work"));
    home.Write("Documents/collavo.INI",
               "[Config]\nPrinter=0\nPrintFile=ausgabe\nWorkDir=" + home.File("work") + "\n");
    const Ran run = Collavo(home, "--print blatt.kvd");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(ReadFile(home.File("work/ausgabe.PS")).find("showpage end"), std::string::npos);
}

// An output that is the sheet, one of its EPS files or the settings file must be refused with
// status 1. The link and "./blatt.kvd" are there because they name such a file under another path,
// which a plain comparison of the names would let through.
TEST(Batch, NeverWritesOverItsOwnFiles) {
    ScratchDir home;
    // Works on a copy, so that a run that did overwrite its input would spoil the scratch file and
    // not the fixture.
    const std::string eps = home.Write("bild.eps", ReadFile(Fixture("gnuplot-sine.eps")));
    const std::string sheet = Sheet(home, eps);
    std::filesystem::create_directories(home.File("Documents"));
    const std::string settings = home.Write("Documents/collavo.INI", "[Config]\nPrinter=0\n");
    std::filesystem::create_symlink(eps, home.File("link.eps"));
    for (const std::string& output :
         {sheet, eps, settings, home.File("link.eps"), std::string("./blatt.kvd")}) {
        // Read anew for each output; for link.eps this gives the content of bild.eps, the file a
        // write through the link would hit.
        const std::string before = ReadFile(output);
        const Ran run = Collavo(home, "--print blatt.kvd --output '" + output + "'");
        EXPECT_EQ(run.status, 1) << output << ": " << run.output;
        EXPECT_EQ(ReadFile(output), before) << output;
    }
}

// The input has to be checked before the output is opened. Opening it first would already empty an
// old job, or leave a new file behind, although the run fails.
TEST(Batch, MissingFilesFailBeforeTheOutputIsTouched) {
    ScratchDir home;
    home.Write("job.ps", "old job");
    Sheet(home, home.File("gone.eps"));
    Ran run = Collavo(home, "--print blatt.kvd --output job.ps");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("gone.eps nicht gefunden!"), std::string::npos) << run.output;
    EXPECT_EQ(ReadFile(home.File("job.ps")), "old job");

    // A file that is no PostScript (any more): a file of NUL bytes, once 2 GB were copied.
    home.Write("nul.eps", std::string(4096, '\0'));
    Sheet(home, home.File("nul.eps"));
    run = Collavo(home, "--print blatt.kvd --output job.ps");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("Kein Postscript in "), std::string::npos) << run.output;
    EXPECT_EQ(ReadFile(home.File("job.ps")), "old job");
    // The same bad sheet with an output that does not exist yet: the failed run must not create
    // it, not even empty.
    run = Collavo(home, "--print blatt.kvd --output nul.ps");
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(std::filesystem::exists(home.File("nul.ps")));

    // Here the sheet itself is missing, not a file it names.
    run = Collavo(home, "--print nichts.kvd --output neu.ps");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("Datei:nichts.kvd nicht gefunden!"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(home.File("neu.ps")));
}

// The port is given as "lpt2" and must find the entry LPT2. The entry's value starts with a bar,
// so the job is piped into that command, and tee puts it where the test can read it.
TEST(Batch, PortsTakeTheJobAndUnknownPortsFail) {
    ScratchDir home;
    Sheet(home, Fixture("binary-image.eps"));
    std::filesystem::create_directories(home.File(".config/print-suite"));
    home.Write(".config/print-suite/ports.ini",
               "[Ports]\nLPT2=|tee \"" + home.File("port.ps") + "\"\n");
    Ran run = Collavo(home, "--print blatt.kvd --output lpt2");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(ReadFile(home.File("port.ps")).find("showpage end\r\n"), std::string::npos);

    // Without --output the port comes from the settings: Printer=7 means LPT7, for which ports.ini
    // has no entry, and the message has to name it.
    std::filesystem::create_directories(home.File("Documents"));
    home.Write("Documents/collavo.INI", "[Config]\nPrinter=7\n");
    run = Collavo(home, "--print blatt.kvd");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("LPT7"), std::string::npos) << run.output;
}

// Status 2 is for a call that cannot be understood, as opposed to the 1 of a run that failed;
// asking for the help is no error and gives 0.
TEST(Batch, WrongCallsExitWithTwo) {
    ScratchDir home;
    EXPECT_EQ(Collavo(home, "--print").status, 2);
    EXPECT_EQ(Collavo(home, "--bogus").status, 2);
    EXPECT_EQ(Collavo(home, "a.kvd b.kvd").status, 2);  // the window opens one sheet
    const Ran help = Collavo(home, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--print BLATT.kvd"), std::string::npos);
}

}  // namespace
}  // namespace collavo
