/*
 * Runs shell commands for the tests and supplies their fixture paths, file contents and small EPS
 * texts. Shell collects a command's whole output through a pipe before it asks for the exit
 * status.
 */
#include "collavo/tests/test_support.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

namespace collavo::testing {

Ran Shell(const std::string& command) {
    Ran run{-1, {}};
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return run;
    std::array<char, 4096> buf;
    for (std::size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;)
        run.output.append(buf.data(), n);
    // Closing waits for the command to end, so it comes after the pipe is read empty; a command
    // still writing would otherwise lose its reader.
    const int status = pclose(p);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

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
