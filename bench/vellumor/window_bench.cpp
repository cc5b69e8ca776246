// The viewer's window, offscreen, timed to the page on screen: opens a document as "Open File"
// does and reports the milliseconds until the first page is painted; with --end, also from
// pressing End until the last page is painted; and the peak resident memory of this process,
// which is the window's. Antialiasing off, so that the pages are the interpreter's plain ones.
// With --reload PAGE CHANGED: goes to PAGE, renames CHANGED over FILE and reports the
// milliseconds from the moment the file is read again (the window has seen it still) until
// PAGE of the new file is painted, and from the rename until then.
//   vellumor_window_bench FILE DPI [--end | --reload PAGE CHANGED]
#include "vellumor/main_form.h"
#include "vellumor/view_form.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Notes when the picture is painted with the page it waits for.
class PaintWatch : public QObject {
public:
    PaintWatch(vellumor::TF_Main& form, int page) : form_(form), page_(page) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted_ && form_.GS->CurrentPage() == page_ &&
            !form_.F_View->Image->Bitmap().isNull() && form_.GS->GetPage(page_).cacheKey() != 0)
            painted_ = true;
        return QObject::eventFilter(watched, event);
    }
    bool painted_ = false;

private:
    vellumor::TF_Main& form_;
    int page_;
};

double WaitPainted(vellumor::TF_Main& form, int page, const QElapsedTimer& clock) {
    PaintWatch watch(form, page);
    form.F_View->Image->installEventFilter(&watch);
    bool indexed = false;
    bool arrived = false;
    while (!watch.painted_ && clock.elapsed() < 600000) {
        // Where the time goes, on stderr.
        if (!indexed && !form.GS->Indexing()) {
            indexed = true;
            std::fprintf(stderr, "indexed %.1f ms\n", clock.nsecsElapsed() / 1e6);
        }
        if (!arrived && form.GS->CurrentPage() == page && !form.GS->GetPage(page).isNull()) {
            arrived = true;
            std::fprintf(stderr, "arrived %.1f ms\n", clock.nsecsElapsed() / 1e6);
        }
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (form.GS->CurrentPage() == page && !form.F_View->Image->Bitmap().isNull())
            form.F_View->Image->repaint();
    }
    form.F_View->Image->removeEventFilter(&watch);
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

double PeakMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: vellumor_window_bench FILE DPI [--end | --reload PAGE CHANGED]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vellumor::TGhostScript::SetRendererProgram(RENDER_PROCESS_EXE);
    QTemporaryDir settings;
    {
        std::ofstream ini(settings.filePath("vellumor.ini").toStdString());
        ini << "[View]\nAntialias=0\n";
    }
    vellumor::TF_Main form(32, settings.filePath("vellumor.ini").toStdString());
    form.GS->SetResolution(std::atoi(argv[2]));
    form.show();
    QApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    form.OpenFile(argv[1]);
    std::fprintf(stderr, "opened %.1f ms\n", clock.nsecsElapsed() / 1e6);
    const double first = WaitPainted(form, 1, clock);
    std::printf("first %.1f ms\n", first);
    if (argc > 3 && std::string(argv[3]) == "--end") {
        // Let the neighbours of page 1 come, as they would while a user reads it.
        while (form.Rendering()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        clock.restart();
        form.F_View->PageKey(Qt::Key_End);
        const double last = WaitPainted(form, form.GS->PageCount(), clock);
        std::printf("last %.1f ms\n", last);
        while (form.Rendering()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    if (argc > 5 && std::string(argv[3]) == "--reload") {
        const int page = std::atoi(argv[4]);
        form.F_View->L_Page->setText(QString::number(page));
        form.F_View->L_PageEnter();
        WaitPainted(form, page, clock);
        while (form.Rendering()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        // What the window does once its watch has seen the file changed and still: the file
        // read again, back on the page shown.
        clock.restart();
        form.ReloadFile();
        std::printf("reload %.1f ms\n", WaitPainted(form, page, clock));
        while (form.Rendering()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        // And through the watch, from the rename on: the wait for a still file included.
        const QImage before = form.GS->GetPage(page);
        clock.restart();
        if (std::rename(argv[5], argv[1]) != 0) {
            std::perror("rename");
            return 1;
        }
        while (form.GS->GetPage(page) == before && clock.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        std::printf("after-rename %.1f ms\n", WaitPainted(form, page, clock));
        std::printf("changed %d\n", form.GS->GetPage(page) != before ? 1 : 0);
    }
    std::printf("pages %d\npeak %.1f MB\npagefile %llu\n", form.GS->PageCount(), PeakMegabytes(),
                static_cast<unsigned long long>(form.GS->PageFileBytes()));
    return 0;
}
