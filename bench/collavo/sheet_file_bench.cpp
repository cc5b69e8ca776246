// Times saving and loading a sheet of 10,000 boxes (half EPS boxes, half text items; the file
// about 1.2 MB), each into and from a file of the same sheet, as "Blatt sichern" does it.
//   collavo_sheet_file_bench [google benchmark options]
#include "collavo/sheet_file.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Text items measured at a fixed advance: the file's cost, not the fonts'.
class FixedMeasure : public collavo::TextMeasure {
public:
    collavo::SizeCm Measure(const std::string&, double heightCm, int,
                            const std::string& text) override {
        return {0.3 * static_cast<double>(text.size()), heightCm};
    }
};

collavo::Sheet TenThousandBoxes() {
    collavo::Sheet sheet;
    for (int i = 0; i < 10000; ++i) {
        collavo::TEPSBox box = collavo::TEPSBox::Create({10, 10});
        box.XOrigin = i % 190 / 10.0;
        box.YOrigin = i % 280 / 10.0;
        if (i % 2) {
            box.BBox = collavo::bkText;
            box.Name = "Abb. " + std::to_string(i) +
                       ": Gr\xC3\xB6\xC3\x9F"
                       "e";
        } else {
            box.BBox = collavo::bkBoundingBox;
            box.Name = "/home/anna/Bilder/abbildung-" + std::to_string(i) + ".eps";
        }
        sheet.Boxes.push_back(box);
    }
    return sheet;
}

struct Folder {
    std::string path;
    Folder() {
        char name[] = "/tmp/collavo-sheet-bench-XXXXXX";
        path = mkdtemp(name);
    }
    ~Folder() {
        std::remove((path + "/blatt.kvd").c_str());
        rmdir(path.c_str());
    }
};

void BM_SaveSheet(benchmark::State& state) {
    Folder folder;
    const std::string file = folder.path + "/blatt.kvd";
    collavo::Sheet sheet = TenThousandBoxes();
    collavo::SaveSheet(sheet, file, '.');  // the file the save replaces
    for (auto _ : state) collavo::SaveSheet(sheet, file, '.');
}
BENCHMARK(BM_SaveSheet)->Unit(benchmark::kMillisecond);

void BM_LoadSheet(benchmark::State& state) {
    Folder folder;
    const std::string file = folder.path + "/blatt.kvd";
    collavo::Sheet sheet = TenThousandBoxes();
    collavo::SaveSheet(sheet, file, '.');
    FixedMeasure measure;
    for (auto _ : state) {
        collavo::Sheet loaded;
        collavo::LoadSheet(loaded, file, measure);
        benchmark::DoNotOptimize(loaded.Boxes.data());
    }
}
BENCHMARK(BM_LoadSheet)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
