// A pure source that includes a Qt header: its build must fail (ctest layers.pure_guard).
#include "common/core/win_sub.h"

#include <QString>

int PureProbe() {
    return static_cast<int>(QString::fromStdString(common::TrimLeading(" x")).size());
}
