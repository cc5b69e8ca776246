/*
 * Checks when a changed document is read again, using tables of timed looks at the file, so that
 * no test has to sleep. Play feeds the rows of one table to a single ReloadWatch, which remembers
 * what it saw before; rows must therefore be in time order, and the action expected of a row
 * depends on those above it. The last test leaves the decisions aside and takes stamps of real
 * files, to show that they differ where the tables assume they do.
 */
#include "vellumor/reload_watch.h"

#include "platform/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace vellumor {
namespace {

using namespace std::chrono_literals;
using Action = ReloadWatch::Action;

// Stamps made without an inode share inode 1 and so pass for the same file; a replaced file is
// played by giving another number.
FileStamp Stamp(std::uint64_t size, std::int64_t modified, std::uint64_t inode = 1) {
    FileStamp stamp;
    stamp.exists = stamp.readable = true;
    stamp.size = size;
    stamp.modified = modified;
    stamp.inode = inode;
    return stamp;
}

const FileStamp kGone{};

// The file's looks at moments after it was read (at 0 ms as `kRead`), and what each says.
struct Step {
    int at;  // ms
    FileStamp stamp;
    Action action;
    // Compared only when `action` is Wait, so the other rows leave it at 0.
    int wait = 0;  // ms, for Wait
};

const FileStamp kRead = Stamp(1000, 1);

void Play(const std::vector<Step>& steps, const char* what) {
    ReloadWatch watch(300ms);
    watch.Loaded(kRead);
    // The clock's zero point rather than the present: only the differences between the rows' times
    // count.
    const ReloadWatch::Clock::time_point start{};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        const ReloadWatch::Decision decision =
            watch.Observe(start + std::chrono::milliseconds(step.at), step.stamp);
        EXPECT_EQ(decision.action, step.action) << what << ", step " << i;
        if (step.action == Action::Wait) {
            EXPECT_EQ(decision.wait, std::chrono::milliseconds(step.wait)) << what << ", " << i;
        }
    }
}

TEST(ReloadWatch, ReadsAgainOnlyOnceTheFileHasBeenStill) {
    Play({{10, kRead, Action::None}}, "an event about another file of the folder");
    Play({{10, Stamp(1000, 2), Action::Wait, 300}, {310, Stamp(1000, 2), Action::Reload}},
         "written in place");
    // The 300 ms run from the last change seen. The stamp first seen at 250 has been still for 150
    // ms at 400, so 150 remain, and at 550 it is read.
    Play({{10, Stamp(200, 2), Action::Wait, 300},
          {100, Stamp(700, 3), Action::Wait, 300},  // still growing: the wait starts again
          {250, Stamp(1400, 4), Action::Wait, 300},
          {400, Stamp(1400, 4), Action::Wait, 150},  // a tick too early
          {550, Stamp(1400, 4), Action::Reload}},
         "written in several goes");
    Play({{10, Stamp(1000, 1, 2), Action::Wait, 300}, {320, Stamp(1000, 1, 2), Action::Reload}},
         "replaced by a rename (same size and time, another file)");
    Play({{10, Stamp(1000, 2), Action::Wait, 300}, {100, kRead, Action::None}},
         "changed back as it was read");
}

TEST(ReloadWatch, AFileGoneOrEmptyKeepsTheViewUntilItIsBack) {
    Play({{10, kGone, Action::Wait, 300},
          {310, kGone, Action::Missing},
          {400, kGone, Action::None},  // said once
          {900, Stamp(1200, 5, 9), Action::Wait, 300},
          {1200, Stamp(1200, 5, 9), Action::Reload}},
         "deleted and made again");
    // The new file is a change of its own: its wait runs from 50 to 350, not to the 310 of the
    // deletion.
    Play({{10, kGone, Action::Wait, 300},
          {50, Stamp(1000, 7, 3), Action::Wait, 300},  // back within the moment: no note
          {350, Stamp(1000, 7, 3), Action::Reload}},
         "deleted and at once written again");
    Play({{10, Stamp(0, 2), Action::Wait, 300},
          {310, Stamp(0, 2), Action::Missing},
          {500, Stamp(0, 3), Action::Wait, 300},
          {800, Stamp(0, 3), Action::None},  // still empty: said already
          {900, Stamp(800, 4), Action::Wait, 300},
          {1200, Stamp(800, 4), Action::Reload}},
         "truncated, then written");
    FileStamp locked = Stamp(1000, 2);
    locked.readable = false;
    Play({{10, locked, Action::Wait, 300}, {310, locked, Action::Missing}}, "unreadable");
}

// The stamp sees what the decision needs: a write in place and a rename over the file.
TEST(ReloadWatch, StampSeesWritesAndRenames) {
    platform::testing::ScratchDir dir;
    const std::string file = dir.Write("doc.ps", "%!PS\n");
    const FileStamp first = StampOf(file);
    EXPECT_TRUE(first.exists && first.readable);
    EXPECT_EQ(first.size, 5U);
    // Both files exist until the rename, so their inodes must differ, while the equal five bytes
    // keep the size from telling them apart.
    dir.Write("new.ps", "%!PS\n");
    std::filesystem::rename(dir.File("new.ps"), file);
    const FileStamp renamed = StampOf(file);
    EXPECT_NE(renamed, first);
    EXPECT_NE(renamed.inode, first.inode);
    std::filesystem::remove(file);
    EXPECT_FALSE(StampOf(file).exists);
    std::filesystem::create_directory(file);
    EXPECT_FALSE(StampOf(file).readable);  // a folder in its place is no document
}

}  // namespace
}  // namespace vellumor
