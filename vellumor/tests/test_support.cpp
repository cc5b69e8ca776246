/*
 * Gives the viewer's tests their reference data. At program start it points TGhostScript at the
 * render process; after that the helpers share no state and can be called in any order.
 * GhostscriptPages runs gs into a temporary folder and loads the pages, which DifferingShare can
 * then compare with the viewer's own.
 */
#include "test_support.h"

#include "common/postscript/page_index.h"
#include "vellumor/ghostscript.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vellumor::test {

namespace {
// A test binary does not lie where the programs do: it names the render process itself.
const bool rendererSet = [] {
    // Runs during static initialization, before main; the bool exists only to give the lambda a
    // place to run.
    TGhostScript::SetRendererProgram(RENDER_PROCESS_EXE);
    return true;
}();
}  // namespace

std::string Fixture(const std::string& name) {
    return std::string(SUITE_TESTDATA_DIR) + "/" + name;
}

std::vector<QImage> GhostscriptPages(const std::string& file, int dpi, const QStringList& options) {
    QTemporaryDir dir;
    QProcess gs;
    QStringList arguments = {"-q",
                             "-dSAFER",
                             "-dBATCH",
                             "-dNOPAUSE",
                             "-sDEVICE=png16m",
                             "-r" + QString::number(dpi),
                             "-o",
                             dir.filePath("page-%d.png")};
    arguments += options;
    arguments += QString::fromStdString(file);
    gs.start(QStringLiteral("gs"), arguments);
    // False also when gs could not be started, so a missing program throws as well.
    if (!gs.waitForFinished(120000) || gs.exitCode() != 0)
        throw std::runtime_error("gs failed on " + file);
    std::vector<QImage> pages;
    // gs numbers its files from 1, so the first one that does not load ends the list.
    for (int n = 1;; ++n) {
        QImage page(dir.filePath("page-" + QString::number(n) + ".png"));
        if (page.isNull()) break;
        pages.push_back(page);
    }
    return pages;
}

double DifferingShare(const QImage& a, const QImage& b) {
    // Two null images count as wholly different too, which also keeps the division below from
    // having a zero divisor.
    if (a.size() != b.size() || a.isNull()) return 1.0;
    // RGB32 gives four bytes a pixel, as the QRgb cast below needs.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            if (qRgb(qRed(p[col]), qGreen(p[col]), qBlue(p[col])) !=
                qRgb(qRed(q[col]), qGreen(q[col]), qBlue(q[col])))
                ++differing;
    }
    // 2 differing pixels in a 10 x 10 image give 0.02.
    return static_cast<double>(differing) / (static_cast<double>(x.width()) * x.height());
}

std::string Selection(const std::string& file, const std::vector<int>& selection) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string cut;
    common::postscript::WritePageSelection(bytes, common::postscript::IndexDocument(bytes),
                                           selection, [&](std::string_view part) { cut += part; });
    return cut;
}

}  // namespace vellumor::test
