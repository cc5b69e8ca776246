#include "common/print/output.h"

#include "platform/io_error.h"
#include "platform/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace common::print {
namespace {

namespace fs = std::filesystem;
using platform::testing::ScratchDir;

class OutputTest : public ::testing::Test {
protected:
    OutputTarget File(const std::string& name, bool fromSettings = false) const {
        OutputTarget t;
        t.file = dir_ / name;
        t.fromSettings = fromSettings;
        t.portsDir = dir_.path().string();
        return t;
    }
    OutputTarget Port(int n, const std::string& setting) const {
        dir_.Write("ports.ini", "[Ports]\nLPT" + std::to_string(n) + "=" + setting + "\n");
        OutputTarget t;
        t.printer = n;
        t.portsDir = dir_.path().string();
        return t;
    }
    // The message of the refusal, or "" when there was none.
    static std::string Refusal(PrintOutput& out) {
        try {
            out.Prepare();
            out.EnsureOpen();
        } catch (const platform::InOutError& e) {
            return e.what();
        }
        return "";
    }

    ScratchDir dir_;
};

TEST_F(OutputTest, AFileIsCreatedOrEmptiedOnlyForTheFirstJob) {
    dir_.Write("out.ps", "previous run\n");
    PrintOutput out(File("out.ps"));
    out.Prepare();
    EXPECT_FALSE(out.IsOpen());
    EXPECT_EQ(ScratchDir::ReadFile(dir_ / "out.ps"), "previous run\n");
    out.EnsureOpen();
    BufWrite(out.File(), "job\n");
    EXPECT_EQ(out.Close(), "");
    EXPECT_EQ(ScratchDir::ReadFile(dir_ / "out.ps"), "job\n");

    PrintOutput fresh(File("new.ps"));
    fresh.Prepare();
    EXPECT_FALSE(fs::exists(dir_ / "new.ps"));
    EXPECT_EQ(fresh.Close(), "");  // never opened: nothing made
    EXPECT_FALSE(fs::exists(dir_ / "new.ps"));
}

TEST_F(OutputTest, WhatMustNotBeWrittenIsRefusedAndKept) {
    fs::create_directory(dir_.path() / "folder");
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    dir_.Write("target", "the user's file\n");
    fs::create_symlink(dir_ / "target", dir_.path() / "link.ps");
    dir_.Write("dorrith.INI", "[Config]\n");
    fs::create_hard_link(dir_ / "dorrith.INI", dir_.path() / "alias.ps");

    struct Case {
        OutputTarget target;
        const char* says;
    };
    OutputTarget settings = File("dorrith.INI");
    settings.protectedFiles = {dir_ / "dorrith.INI"};
    OutputTarget alias = File("alias.ps");
    alias.protectedFiles = {dir_ / "dorrith.INI"};
    OutputTarget device = File("x");
    device.file = "/dev/null";
    for (Case& c : std::vector<Case>{{File("folder"), "ist ein Verzeichnis"},
                                     {File("fifo"), "keine gewöhnliche Datei"},
                                     {device, "keine gewöhnliche Datei"},
                                     {File("link.ps", true), "symbolischer Link"},
                                     {settings, "Einstellungsdatei"},
                                     {alias, "Einstellungsdatei"}}) {
        PrintOutput out(c.target);
        EXPECT_NE(Refusal(out).find(c.says), std::string::npos) << c.target.file;
        EXPECT_FALSE(out.IsOpen());
    }
    EXPECT_EQ(ScratchDir::ReadFile(dir_ / "target"), "the user's file\n");
    EXPECT_EQ(ScratchDir::ReadFile(dir_ / "dorrith.INI"), "[Config]\n");
    EXPECT_TRUE(fs::is_fifo(dir_ / "fifo"));

    // Named by the user, a link is followed.
    PrintOutput byUser(File("link.ps"));
    EXPECT_EQ(Refusal(byUser), "");
    EXPECT_TRUE(byUser.IsOpen());
}

TEST_F(OutputTest, AFileThatCannotBeMadeIsToldBeforeTheFirstJob) {
    PrintOutput out(File("no/such/folder/out.ps"));
    try {
        out.Prepare();
        FAIL() << "no refusal";
    } catch (const platform::InOutError& e) {
        EXPECT_EQ(std::string(e.what()),
                  dir_ / "no/such/folder/out.ps" + " lässt sich nicht anlegen: nicht vorhanden");
    }
    // An empty print file (a settings file with "PrintFile=") is told as such.
    OutputTarget unnamed = File("");
    unnamed.file.clear();
    PrintOutput none(unnamed);
    EXPECT_EQ(Refusal(none), "Keine Ausgabedatei angegeben");
}

TEST_F(OutputTest, AFifoOrLinkPutInPlaceAfterTheCheckIsStillRefused) {
    PrintOutput fifo(File("later"));
    fifo.Prepare();
    ASSERT_EQ(::mkfifo((dir_ / "later").c_str(), 0600), 0);
    EXPECT_THROW(fifo.EnsureOpen(), platform::InOutError);  // and does not wait for a reader

    dir_.Write("target", "kept\n");
    PrintOutput link(File("late-link", true));
    link.Prepare();
    fs::create_symlink(dir_ / "target", dir_.path() / "late-link");
    EXPECT_THROW(link.EnsureOpen(), platform::InOutError);
    EXPECT_EQ(ScratchDir::ReadFile(dir_ / "target"), "kept\n");
}

TEST_F(OutputTest, TheSameFileIsRecognisedBeforeAndAfterOpening) {
    dir_.Write("out.ps", "x");
    fs::create_symlink(dir_ / "out.ps", dir_.path() / "sym.ps");
    fs::create_hard_link(dir_ / "out.ps", dir_.path() / "hard.ps");
    dir_.Write("other.ps", "y");
    PrintOutput out(File("out.ps"));
    out.Prepare();
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(out.IsOutput(dir_ / "out.ps"));
        EXPECT_TRUE(out.IsOutput(dir_ / "sym.ps"));
        EXPECT_TRUE(out.IsOutput(dir_ / "hard.ps"));
        EXPECT_TRUE(out.IsOutput(dir_.path().string() + "/./out.ps"));
        EXPECT_FALSE(out.IsOutput(dir_ / "other.ps"));
        EXPECT_FALSE(out.IsOutput(dir_ / "missing.ps"));
        out.EnsureOpen();
    }
    PrintOutput fresh(File("new.ps"));
    fresh.Prepare();
    EXPECT_TRUE(fresh.IsOutput(dir_ / "new.ps"));  // by name while it does not exist
}

TEST_F(OutputTest, APortThatNamesAFileEmptiesItOnlyForTheFirstJob) {
    dir_.Write("lpt.prn", "an input of this run\n");
    PrintOutput out(Port(1, dir_ / "lpt.prn"));
    out.Prepare();
    ASSERT_TRUE(out.IsOpen());
    EXPECT_TRUE(out.IsOutput(dir_ / "lpt.prn"));
    EXPECT_EQ(ScratchDir::ReadFile(dir_ / "lpt.prn"), "an input of this run\n");
    out.EnsureOpen();
    BufWrite(out.File(), "job");
    out.EnsureOpen();  // the second job does not empty it again
    BufWrite(out.File(), "job");
    EXPECT_EQ(out.Close(), "");
    EXPECT_EQ(ScratchDir::ReadFile(dir_ / "lpt.prn"), "jobjob");
}

TEST_F(OutputTest, APortThatCannotBeOpenedIsNamedWithWhereThePortsAreSet) {
    const std::string ports = dir_ / "ports.ini";
    struct Case {
        int port;
        std::string setting;
        std::vector<std::string> says;
    };
    for (const Case& c : std::vector<Case>{
             {1,
              dir_ / "no-such-device",
              {"LPT1 (" + dir_ / "no-such-device" + ") lässt sich nicht öffnen: nicht vorhanden",
               ports}},
             {2,
              "|no-such-printer-program -x",
              {"LPT2 (|no-such-printer-program -x) lässt sich nicht starten", ports}},
             {3, "|", {"LPT3: kein Programm angegeben", ports}},
         }) {
        PrintOutput out(Port(c.port, c.setting));
        const std::string message = Refusal(out);
        for (const std::string& part : c.says)
            EXPECT_NE(message.find(part), std::string::npos) << message;
    }
    EXPECT_FALSE(fs::exists(dir_ / "no-such-device"));
    OutputTarget english = Port(1, dir_ / "no-such-device");
    english.language = platform::Language::English;
    PrintOutput out(english);
    EXPECT_NE(Refusal(out).find("cannot be opened: No such file or directory"), std::string::npos);
}

// A port may be a FIFO to a spooler: without a reader the open would wait forever and
// freeze the window, so it is told at once; with one, the port takes the job as a device.
TEST_F(OutputTest, AFifoPortWithoutAReaderIsToldAtOnce) {
    const std::string fifo = dir_ / "spool";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ::alarm(30);  // an open that waits ends the test instead of hanging it
    PrintOutput lonely(Port(1, fifo));
    const std::string message = Refusal(lonely);
    ::alarm(0);
    EXPECT_NE(message.find("LPT1 (" + fifo + ") lässt sich nicht öffnen: kein Gerät angeschlossen"),
              std::string::npos)
        << message;

    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    PrintOutput out(Port(1, fifo));
    out.Prepare();
    out.EnsureOpen();
    // Writes wait for a slow spooler as they do for a printer: in slices, never in write().
    EXPECT_NE(::fcntl(out.File().fd, F_GETFL) & O_NONBLOCK, 0);
    BufWrite(out.File(), "job");
    EXPECT_EQ(out.Close(), "");
    char got[8] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 3);
    EXPECT_EQ(std::string(got), "job");
    ::close(reader);
}

// A printer program is found when the run starts but started only for the first job: a run
// that prints nothing (a typo) does not hand it an empty job, which it may print or refuse.
TEST_F(OutputTest, APrinterProgramIsStartedOnlyForTheFirstJob) {
    const std::string started = dir_ / "started";
    PrintOutput idle(Port(1, "|sh -c \"cat > " + started + "\""));
    idle.Prepare();
    EXPECT_FALSE(idle.IsOpen());
    EXPECT_EQ(idle.Close(), "");
    EXPECT_FALSE(fs::exists(started));

    PrintOutput busy(Port(1, "|sh -c \"cat > " + started + "\""));
    busy.Prepare();
    busy.EnsureOpen();
    BufWrite(busy.File(), "job");
    busy.EnsureOpen();  // the second job goes to the same program
    BufWrite(busy.File(), "job");
    EXPECT_EQ(busy.Close(), "");
    EXPECT_EQ(ScratchDir::ReadFile(started), "jobjob");

    // A program that is not there is told before anything is shown, as before.
    PrintOutput missing(Port(1, "|no-such-printer-program"));
    EXPECT_THROW(missing.Prepare(), platform::InOutError);
}

TEST_F(OutputTest, APrinterProgramThatFailsIsToldWithItsExitStatusOrSignal) {
    struct Case {
        const char* program;
        const char* says;
    };
    for (const Case& c : {Case{"|sh -c \"cat >/dev/null; exit 3\"", "LPT1 (sh): Exit-Status 3"},
                          Case{"|sh -c \"exit 3\"", "LPT1 (sh): Exit-Status 3"},
                          Case{"|sh -c \"kill -TERM $$\"", "LPT1 (sh): Signal 15"}}) {
        PrintOutput out(Port(1, c.program));
        out.Prepare();
        out.EnsureOpen();
        ASSERT_TRUE(out.IsOpen());
        try {
            BufWrite(out.File(), std::string(200000, 'x'));  // more than the pipe holds
        } catch (const platform::InOutError&) {
            // the program that ended at once leaves a broken pipe: Close tells why
        }
        EXPECT_NE(out.Close().find(c.says), std::string::npos) << c.program;
    }
    PrintOutput fine(Port(1, "|cat"));
    fine.Prepare();
    EXPECT_EQ(fine.Close(), "");
}

}  // namespace
}  // namespace common::print
