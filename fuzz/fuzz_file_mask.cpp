// File-mask matching on any name and mask against the definition, written as the plain
// recursion (with a table, so that masks full of '*' stay cheap): '*' any run, '?' exactly
// one character, everything else itself; a mask ending in ".*" or in "." also takes a name
// without a point by its stem. The input: the name, a NUL, the mask.
#include "platform/dir_search.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

bool Match(const std::string& n, const std::string& m) {
    // memo[i][j]: 0 unknown, 1 no, 2 yes for n[i..] against m[j..]
    std::vector<std::vector<char>> memo(n.size() + 1, std::vector<char>(m.size() + 1, 0));
    auto rec = [&](auto&& self, std::size_t i, std::size_t j) -> bool {
        char& r = memo[i][j];
        if (r) return r == 2;
        bool yes;
        if (j == m.size())
            yes = i == n.size();
        else if (m[j] == '*')
            yes = self(self, i, j + 1) || (i < n.size() && self(self, i + 1, j));
        else
            yes = i < n.size() && (m[j] == '?' || m[j] == n[i]) && self(self, i + 1, j + 1);
        r = yes ? 2 : 1;
        return yes;
    };
    return rec(rec, 0, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    if (nul == std::string::npos || input.size() > 400) return 0;
    const std::string name = input.substr(0, nul), mask = input.substr(nul + 1);
    if (mask.find('\0') != std::string::npos) return 0;  // masks come from text fields
    bool expected = Match(name, mask);
    if (!expected && mask.size() >= 2 && mask.compare(mask.size() - 2, 2, ".*") == 0 &&
        name.find('.') == std::string::npos)
        expected = Match(name, mask.substr(0, mask.size() - 2));
    if (!expected && !mask.empty() && mask.back() == '.' && name.find('.') == std::string::npos)
        expected = Match(name, mask.substr(0, mask.size() - 1));
    if (platform::MatchesMask(name, mask) != expected) Fail("match differs from the definition");
    return 0;
}
