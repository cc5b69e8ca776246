// Running the programs from the tests as a user runs them: through sh, with the output
// captured.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace lettrun::testing {

// `s` as one word of sh.
inline std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs `cmd` with sh; its exit status, -1 when it did not exit.
inline int Shell(const std::string& cmd) {
    const int rc = std::system(("sh -c " + Quote(cmd)).c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// What `cmd` writes to its standard output.
inline std::string Capture(const std::string& cmd) {
    std::string text;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return text;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    pclose(p);
    return text;
}

}  // namespace lettrun::testing
