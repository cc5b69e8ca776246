// Helpers of the viewer's tests: fixtures, the interpreter's own rendering for comparison,
// and pixel comparison.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace vellumor::test {

// Full name of a committed fixture.
std::string Fixture(const std::string& name);

// The pages of `file` as the gs program renders them with png16m at `dpi`, with `options`
// (-dEPSCrop) before the file.
std::vector<QImage> GhostscriptPages(const std::string& file, int dpi,
                                     const QStringList& options = {});

// The share of pixels whose colour differs between two images of one size.
double DifferingShare(const QImage& a, const QImage& b);

// The pages `selection` (0-based) of the document in `file`, cut out as the page index does:
// what printing those pages sends.
std::string Selection(const std::string& file, const std::vector<int>& selection);

}  // namespace vellumor::test
