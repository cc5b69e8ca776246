// Renders a document through the rendering component, as the viewer does, and prints the
// bytes the held pages take compressed against the bytes they take expanded.
#include "vellumor/ghostscript.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vellumor_held_pages FILE DPI\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    vellumor::TGhostScript gs(32);
    gs.SetResolution(std::atoi(argv[2]));
    const auto start = std::chrono::steady_clock::now();
    gs.CreateInstance();
    gs.InitInterpreter();
    const bool done = gs.RunFile(argv[1], true);
    gs.ExitInterpreter();
    gs.DeleteInstance();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Expanding one page shows what paging costs.
    const auto expandStart = std::chrono::steady_clock::now();
    const QImage page = gs.GetPage(gs.PageCount() / 2 + 1);
    const double expandMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - expandStart)
            .count();
    const double held = static_cast<double>(gs.HeldBytes());
    const double raw = static_cast<double>(gs.RawBytes());
    std::printf(
        "pages %d  render %.3f s  held %.1f MB  raw %.1f MB  held/raw %.4f  expand one page %.2f "
        "ms (%dx%d)\n",
        gs.PageCount(), seconds, held / 1e6, raw / 1e6, raw > 0 ? held / raw : 0.0, expandMs,
        page.width(), page.height());
    return done ? 0 : 1;
}
