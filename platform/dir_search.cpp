/*
 * Lists the regular files that a directory-and-mask pattern names. FindFiles splits the pattern,
 * walks the directory and puts each visible entry to MatchesMask, which tries the mask as written
 * through MatchFrom and then, for a name without a point, the mask without its ending. No state is
 * kept between calls.
 */
#include "platform/dir_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace platform {

namespace {

// At a mismatch the latest '*' takes one more character and matching resumes behind it. With
// "*.txt" and "a.b.txt" the try at the first point fails on 'b', starN moves on, and the second
// point succeeds.
bool MatchFrom(const char* n, const char* m) {
    // Iterative matcher with one back-track point per '*': linear enough for file names and
    // free of the exponential blow-up a recursive one has on masks like "*a*a*a*b".
    const char* starM = nullptr;
    const char* starN = nullptr;
    while (*n) {
        if (*m == '*') {
            starM = ++m;
            starN = n;
        } else if (*m == '?' || *m == *n) {
            ++m;
            ++n;
        } else if (starM) {
            m = starM;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (*m == '*') ++m;
    return *m == '\0';
}

}  // namespace

bool MatchesMask(const std::string& name, const std::string& mask) {
    if (name.find('\0') != std::string::npos) return false;
    if (MatchFrom(name.c_str(), mask.c_str())) return true;
    if (mask.size() >= 2 && mask.compare(mask.size() - 2, 2, ".*") == 0 &&
        name.find('.') == std::string::npos) {
        const std::string stem = mask.substr(0, mask.size() - 2);
        return MatchFrom(name.c_str(), stem.c_str());
    }
    if (!mask.empty() && mask.back() == '.' && name.find('.') == std::string::npos) {
        const std::string stem = mask.substr(0, mask.size() - 1);
        return MatchFrom(name.c_str(), stem.c_str());
    }
    return false;
}

std::vector<std::string> FindFiles(const std::string& pattern) {
    std::vector<std::string> names;
    const std::size_t slash = pattern.rfind('/');
    std::string dir = slash == std::string::npos ? "." : pattern.substr(0, slash + 1);
    const std::string mask = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    if (mask.empty()) return names;

    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.c_str()), closedir);
    if (!d) return names;
    if (dir.back() != '/') dir += '/';
    while (const dirent* e = readdir(d.get())) {
        const std::string name = e->d_name;
        if (name.empty() || name[0] == '.') continue;
        if (!MatchesMask(name, mask)) continue;
        struct stat st;
        // stat follows links, so a link to a regular file passes, while a dangling one fails here
        // and is left out.
        if (stat((dir + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace platform
