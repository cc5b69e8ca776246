// Times Dorrith's print loop on one document twice over, side by side in one process: with
// the batch environment (no window) and with the window's environment, which runs the loop
// on the window's TPrintRun (a thread of its own) and drives the real notice window, its bar
// at most every 20 ms, in turn, one pair after the other. Prints one line per pair, "WINDOW_MS
// BATCH_MS" (bench_pairs_report reads them).
//   dorrith_window_bench INPUT.ps OUTPUT.ps [PAIRS]
#include "common/core/win_sub.h"
#include "common/widgets/notice_window.h"
#include "common/widgets/print_run.h"
#include "dorrith/batch.h"
#include "dorrith/start_up.h"
#include "dorrith/window_print_environment.h"

#include <QApplication>
#include <QEventLoop>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

namespace {

void Check(const dorrith::PrintOutcome& o) {
    if (o.failed || o.jobs != 1) {
        std::cerr << "the print run failed\n";
        std::exit(1);
    }
}

double TimeRun(const dorrith::PrintRequest& request, dorrith::PrintEnvironment& env) {
    const auto start = std::chrono::steady_clock::now();
    const dorrith::PrintOutcome o = dorrith::RunPrintLoop(request, env);
    const auto end = std::chrono::steady_clock::now();
    Check(o);
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// From the press to the window taking the outcome, as the window runs it.
double TimeWindowRun(const dorrith::PrintRequest& request, common::TPrintRun& run) {
    auto outcome = std::make_shared<dorrith::PrintOutcome>();
    const auto start = std::chrono::steady_clock::now();
    run.Start([&request, outcome](common::RunSide& side) {
        dorrith::WindowPrintEnvironment env(side);
        *outcome = dorrith::RunPrintLoop(request, env);
    });
    while (run.Running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const auto end = std::chrono::steady_clock::now();
    Check(*outcome);
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// The offscreen platform says on every showing that it cannot raise a window.
void QuietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& msg) {
    if (msg.contains(QStringLiteral("This plugin does not support")) ||
        msg.contains(QStringLiteral("XDG_RUNTIME_DIR"))) {
        return;
    }
    std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, msg).toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(QuietOffscreen);
    if (argc < 3) {
        std::cerr << "usage: dorrith_window_bench INPUT.ps OUTPUT.ps [RUNS]\n";
        return 2;
    }
    dorrith::StartUp();
    QApplication app(argc, argv);
    common::InitDecimalCharFromLocale();
    const int pairs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;

    dorrith::PrintRequest request;
    request.fileList = argv[1];
    request.printer = 0;
    request.printFile = argv[2];
    request.layout = 0;
    request.window = dorrith::WindowPos{100, 100};

    std::ostringstream messages;
    dorrith::BatchPrintEnvironment batch(messages);
    common::THinweis notice;
    common::TPrintRun window(notice);

    TimeRun(request, batch);  // warm the page cache
    TimeWindowRun(request, window);
    for (int i = 0; i < pairs; ++i) {
        const double w = TimeWindowRun(request, window);
        const double b = TimeRun(request, batch);
        std::printf("%.3f %.3f\n", w, b);
    }
    return 0;
}
