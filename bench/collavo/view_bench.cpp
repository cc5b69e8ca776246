// Times the paint of Collavo's sheet view offscreen: a sheet of 500 boxes (EPS boxes and text
// items) in a paint box of 1280 x 1024 pixels, drawn in full at the fitted zoom and at
// ZoomDiv 1, and one step of the outline that follows the mouse over that sheet.
//   collavo_view_bench [google benchmark options]
#include "collavo/collavo_form.h"
#include "collavo/plot_text_measure.h"
#include "collavo/start_up.h"
#include "platform/dialogs.h"

#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

// The offscreen platform says on every showing that it cannot raise a window.
void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

struct Bench {
    QTemporaryDir home;
    std::unique_ptr<collavo::TCollavoForm> form;

    Bench() {
        form = std::make_unique<collavo::TCollavoForm>(
            "collavo", QFile::encodeName(home.path()).toStdString());
        // The boxes name no files: the paint itself is measured, without previews.
        form->VorschauItem->setChecked(false);
        form->show();
        form->FormActivate();
        form->resize(form->size() + QSize(1280, 1024) - form->GrafikFeld->size());
        QApplication::processEvents();
        form->FormResize();
        std::mt19937 random(5);
        std::uniform_real_distribution<double> x(0, 19), y(0, 28), size(1.5, 6);
        const char* texts[] = {"Abb. 1: Messwerte", "x^2 + y_1", "Tabelle 3", "Ergebnis",
                               "Gr\xC3\xB6\xC3\x9F"
                               "e in cm"};
        collavo::PlotTextMeasure measure(form->Plot);
        for (int i = 0; i < 500; ++i) {
            collavo::TEPSBox box = collavo::TEPSBox::Create({size(random), size(random)});
            box.XOrigin = x(random);
            box.YOrigin = y(random);
            if (i % 2) {
                box.Name = texts[i % 5];
                box.BBox = collavo::bkText;
                box.Font = {static_cast<std::uint16_t>(i % 3),
                            static_cast<std::uint16_t>(10 + i % 14), 0,
                            static_cast<std::uint16_t>(i % 4), 0x800000};
                collavo::MeasureTextItem(box, measure);
            } else {
                box.Name = "/home/anna/Bilder/abbildung-" + std::to_string(i) + ".eps";
                box.BBox =
                    static_cast<std::uint8_t>(i % 4 ? collavo::bkBoundingBox : collavo::bkStandard);
            }
            form->Blatt.Boxes.push_back(box);
        }
    }

    void FullPaint() {
        form->Repaint();
        form->GrafikFeld->repaint();
    }
};

Bench& Sheet() {
    static Bench bench;
    return bench;
}

void BM_PaintFitted(benchmark::State& state) {
    Bench& b = Sheet();
    b.form->FitItemClick();
    for (auto _ : state) b.FullPaint();
}

void BM_PaintZoomDiv1(benchmark::State& state) {
    Bench& b = Sheet();
    b.form->FitItemClick();
    for (int i = 0; i < 6; ++i) b.form->LargerItemClick();
    b.form->HorzScrollBar->setValue(50);
    b.form->VertScrollBar->setValue(50);
    for (auto _ : state) b.FullPaint();
    b.form->FitItemClick();
}

void BM_OutlineStep(benchmark::State& state) {
    Bench& b = Sheet();
    b.form->FitItemClick();
    b.FullPaint();
    b.form->StartPlacing(0, false);
    QApplication::processEvents();
    const int renders = b.form->SheetRenders();
    const QPoint a(400, 300), c(437, 331);
    bool flip = false;
    for (auto _ : state) {
        b.form->GrafikFeldMouseMove(flip ? a : c);
        flip = !flip;
        QApplication::processEvents();  // the paint of what the outline covers
    }
    if (b.form->SheetRenders() != renders) state.SkipWithError("the outline drew the sheet");
    b.form->FormKeyDown(Qt::Key_Escape);
}

}  // namespace

BENCHMARK(BM_PaintFitted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintZoomDiv1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlineStep)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(Quiet);
    collavo::StartUp();
    QApplication app(argc, argv);
    platform::StderrAnswerer answers;
    platform::ScopedAnswerer scope(answers);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Sheet().form.reset();
    return 0;
}
