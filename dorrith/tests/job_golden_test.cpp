// Whole jobs of the committed fixtures against golden files. After a deliberate change of
// the job's output, regenerate them with
//   UPDATE_GOLDEN=1 build/dorrith/tests/dorrith_tests --gtest_filter='Golden*'
// and review the difference before committing.
#include "dorrith/print_job.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace dorrith::test {
namespace {

// The golden name serves twice: it is the file under golden/ among the fixtures, and its part
// before the first dot becomes the test's name, so each entry needs a different one.
struct GoldenCase {
    const char* fixture;
    int layout;
    int duplex;
    const char* golden;
};

class GoldenJob : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenJob, MatchesTheCommittedJob) {
    const GoldenCase& c = GetParam();
    TempDir dir;
    common::TBufFile out;
    common::BufCreate(out, dir / "job.ps");
    JobParams params = PaperJobParams(21.0, 29.6);
    params.layout = c.layout;
    params.duplex = c.duplex;
    NullEvents events;
    ASSERT_EQ(WriteJob(Fixture(c.fixture), out, params, events), JobResult::Written);
    // Closing writes out what is still buffered, so it has to come before the job is read back
    // from disk.
    common::BufCloseWrite(out);
    EXPECT_EQ(events.errors, "");
    const std::string job = ReadFile(dir / "job.ps");
    const std::string golden = Fixture(std::string("golden/") + c.golden);
    // Only the value 1 rewrites. The assertion on WriteJob's result has passed by now, so an
    // unfinished job cannot replace a golden file; a reported error fails the test but does not
    // stop the rewriting.
    if (const char* update = std::getenv("UPDATE_GOLDEN"); update && std::string(update) == "1") {
        fs::create_directories(fs::path(golden).parent_path());
        WriteFile(golden, job);
        GTEST_SKIP() << "rewrote " << golden;
    }
    ASSERT_TRUE(fs::exists(golden)) << golden << " is missing; run with UPDATE_GOLDEN=1";
    // Comparing inside EXPECT_TRUE keeps a failure down to the file's name instead of printing two
    // whole jobs.
    EXPECT_TRUE(job == ReadFile(golden)) << "job differs from " << golden;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GoldenJob,
                         ::testing::Values(GoldenCase{"harbour.ps", 0, 0, "harbour-straight.job"},
                                           GoldenCase{"harbour.ps", 1, 0, "harbour-two-up.job"},
                                           GoldenCase{"tides.ps", 1, 1, "tides-two-up-duplex.job"},
                                           GoldenCase{"logbook.ps", 1, 0, "logbook-two-up.job"}),
                         [](const auto& info) {
                             std::string n = info.param.golden;
                             // GoogleTest takes only letters, digits and underscores here:
                             // harbour-two-up.job is cut to harbour-two-up and becomes
                             // harbour_two_up.
                             n = n.substr(0, n.find('.'));
                             for (char& ch : n) {
                                 if (ch == '-') ch = '_';
                             }
                             return n;
                         });

}  // namespace
}  // namespace dorrith::test
