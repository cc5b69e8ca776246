#include "common/print/event_pacer.h"

#include <gtest/gtest.h>

namespace common::print {
namespace {

TEST(EventPacer, RoundsAtMostOncePerIntervalAndTheLastValueWaits) {
    long long now = 1000;
    EventPacer pacer([&now] { return now; });
    EXPECT_TRUE(pacer.Due());  // the first round at once
    now += 19;
    EXPECT_FALSE(pacer.Due());
    now += 1;
    EXPECT_TRUE(pacer.Due());
    EXPECT_FALSE(pacer.Due());

    EXPECT_FALSE(pacer.TakeProgress());
    pacer.Progress(99);
    pacer.Progress(100);  // between two rounds: only the latest counts
    EXPECT_EQ(pacer.TakeProgress(), 100);
    EXPECT_FALSE(pacer.TakeProgress());  // shown once
}

}  // namespace
}  // namespace common::print
