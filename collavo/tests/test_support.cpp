#include "collavo/tests/test_support.h"

namespace collavo::testing {

std::string Fixture(const std::string& name) {
    return std::string(SUITE_TESTDATA_DIR) + "/" + name;
}

std::string ReadFile(const std::string& path) {
    return ScratchDir::Read(path);
}

std::string SmallEps(const std::string& bboxLine) {
    std::string s = "%!PS-Adobe-3.0 EPSF-3.0\n";
    if (!bboxLine.empty()) s += bboxLine + "\n";
    s += "newpath 0 0 moveto 10 10 lineto stroke\n%%EOF\n";
    return s;
}

}  // namespace collavo::testing
