// Renders a document through the rendering component, as the viewer does (32-bit pages,
// the default page budget), and prints the bytes the held pages take compressed against the
// bytes they take expanded, the time to the first page shown, and the peak resident memory
// of this process, which stands for the window's.
#include "vellumor/ghostscript.h"

#include <QCoreApplication>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: vellumor_held_pages FILE DPI [--first-page]\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    vellumor::TGhostScript::SetRendererProgram(VELLUMOR_EXE);
    const bool firstOnly = argc > 3 && std::string(argv[3]) == "--first-page";
    vellumor::TGhostScript gs(32);
    gs.SetResolution(std::atoi(argv[2]));
    QImage view;
    gs.SetViewBitmap(&view);
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    double firstMs = 0;
    gs.SetOnPageGenerated([&](int page) {
        if (page != 1) return;
        gs.FirstPage();  // expanded into the view, as the window shows it
        firstMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (firstOnly) gs.StopRendering();
    });
    gs.CreateInstance();
    gs.InitInterpreter();
    const bool done = gs.RunFile(argv[1], true);
    gs.ExitInterpreter();
    gs.DeleteInstance();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (firstOnly) {
        std::printf("first page %.1f ms\n", firstMs);
        return 0;
    }
    // Expanding one page shows what paging costs.
    const auto expandStart = Clock::now();
    const QImage page = gs.GetPage(gs.PageCount() / 2 + 1);
    const double expandMs =
        std::chrono::duration<double, std::milli>(Clock::now() - expandStart).count();
    const double held = static_cast<double>(gs.HeldBytes());
    const double raw = static_cast<double>(gs.RawBytes());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "pages %d  render %.3f s  held %.1f MB (in memory %.1f MB)  raw %.1f MB  held/raw %.4f  "
        "expand one page %.2f ms (%dx%d)  peak resident %.1f MB\n",
        gs.PageCount(), seconds, held / 1e6, static_cast<double>(gs.MemoryBytes()) / 1e6, raw / 1e6,
        raw > 0 ? held / raw : 0.0, expandMs, page.width(), page.height(),
        static_cast<double>(usage.ru_maxrss) / 1024.0);
    return done ? 0 : 1;
}
