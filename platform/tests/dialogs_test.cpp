#include "platform/dialogs.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(QtNameFilters, TurnsPairsIntoQtFilters) {
    EXPECT_EQ(QtNameFilters("Postscript|*.ps;*.eps|alle|*.*"),
              (QStringList{"Postscript (*.ps *.eps)", "alle (*.*)"}));
    EXPECT_TRUE(QtNameFilters("").isEmpty());
    EXPECT_TRUE(QtNameFilters("lonely").isEmpty());
}

}  // namespace
}  // namespace platform
