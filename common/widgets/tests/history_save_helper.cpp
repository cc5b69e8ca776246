// Saves a history list of 15 entries over and over, each round with the round's number in
// every entry, until it is killed; the history test kills it at chance moments.
//   history_save_helper FILE
#include "common/widgets/history_list.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    common::THistoryList list(common::THistoryVariant::Collavo());
    for (long round = 1;; ++round) {
        list.clear();
        for (int i = 0; i < list.MaxItems(); ++i)
            list << QStringLiteral("r%1-e%2").arg(round).arg(i);
        list.SaveToIni(QString::fromLocal8Bit(argv[1]), QStringLiteral("Files"), true);
        if (round == 1) {
            std::puts("saving");  // the test starts killing after the first whole save
            std::fflush(stdout);
        }
    }
}
