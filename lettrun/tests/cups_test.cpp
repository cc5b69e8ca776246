// Printing through a real CUPS: a cupsd of the test's own (platform/testing/private_cups.h),
// with queues that write each job into a file, read back afterwards. Lettrun prints a text file to
// a queue through QPrinter; Dorrith sends a PostScript file through a "|lp -d QUEUE -o raw" port.
#include "lettrun/tests/shell.h"
#include "platform/testing/private_cups.h"
#include "platform/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using lettrun::testing::Capture;
using lettrun::testing::Quote;
using lettrun::testing::Shell;
using platform::testing::PrivateCups;
using platform::testing::ScratchDir;

class CupsPrinting : public ::testing::Test {
protected:
    void SetUp() override {
        if (!cups.Ok()) {
            std::fprintf(stderr, "\n*** CUPS TEST SKIPPED: %s ***\n\n", cups.Why().c_str());
            GTEST_SKIP() << "no private cupsd: " << cups.Why();
        }
    }
    // Runs `program` with the private CUPS and a home of its own.
    int Run(const std::string& program, const std::string& args) {
        return Shell(
            "cd " + Quote(home.path().string()) + " && CUPS_SERVER=" + Quote(cups.Socket()) +
            " HOME=" + Quote(home.path().string()) +
            " XDG_CONFIG_HOME=" + Quote(home.File(".config")) + " QT_QPA_PLATFORM=offscreen " +
            program + " " + args + " >" + Quote(home.File("out.log")) + " 2>&1");
    }

    PrivateCups cups;
    ScratchDir home;
};

TEST_F(CupsPrinting, TextFilePrintsThroughQPrinterIntoTheQueue) {
    ASSERT_TRUE(cups.AddQueue("lettrun-pdf", "lettrun.pdf"));
    const std::string licence = ScratchDir::ReadFile(SUITE_TESTDATA_DIR "/artistic.txt");
    home.Write("artistic.txt", licence);
    ASSERT_EQ(Run(LETTRUN_PROGRAM, "--print --printer lettrun-pdf --layout 2 artistic.txt"), 0)
        << ScratchDir::ReadFile(home.File("out.log"));
    const std::string pdf = cups.Out("lettrun.pdf");
    ASSERT_TRUE(PrivateCups::WaitFor(pdf));
    EXPECT_EQ(ScratchDir::ReadFile(pdf).substr(0, 5), "%PDF-");
    const std::string info = Capture("pdfinfo " + Quote(pdf));
    EXPECT_NE(info.find("Title:           " + home.File("artistic.txt")), std::string::npos)
        << info;
    const std::string text = Capture("pdftotext -layout " + Quote(pdf) + " -");
    EXPECT_NE(text.find("The \"Artistic License\""), std::string::npos);
    EXPECT_NE(text.find("-2-"), std::string::npos);
    EXPECT_NE(text.find("The End"), std::string::npos);
}

TEST_F(CupsPrinting, PostScriptGoesRawThroughAPrinterProgramPort) {
    ASSERT_TRUE(cups.AddQueue("dorrith-raw", "dorrith.ps"));
    fs::create_directories(home.File(".config/print-suite"));
    home.Write(".config/print-suite/ports.ini", "[Ports]\nLPT1=|lp -d dorrith-raw -o raw\n");
    home.Write("harbour.ps",
               ScratchDir::ReadFile(SUITE_SOURCE_DIR "/dorrith/tests/testdata/harbour.ps"));
    ASSERT_EQ(Run(DORRITH_PROGRAM, "--print --output LPT1 harbour.ps"), 0)
        << ScratchDir::ReadFile(home.File("out.log"));
    ASSERT_EQ(Run(DORRITH_PROGRAM, "--print --output job.ps harbour.ps"), 0);
    const std::string queued = cups.Out("dorrith.ps");
    ASSERT_TRUE(PrivateCups::WaitFor(queued));
    // The queue holds the job byte for byte as Dorrith writes it into a file.
    const std::string job = ScratchDir::ReadFile(home.File("job.ps"));
    ASSERT_FALSE(job.empty());
    EXPECT_TRUE(ScratchDir::ReadFile(queued) == job);
}

}  // namespace
