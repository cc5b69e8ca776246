/*
 * Builds the benchmark's input by drawing one body line at a time from five weighted kinds until
 * enough bytes are out, between a fixed DSC header and trailer. A file that cannot be opened for
 * writing throws std::runtime_error.
 */
#include "ps_sample.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>

namespace bench {

long long WritePostScriptSample(const std::string& path, long long bytes) {
    std::ofstream out(path, std::ios::binary);
    if (!out) throw std::runtime_error("cannot write " + path);
    // Fixed seed, and draws reduced with % instead of a standard distribution, whose results
    // differ between libraries.
    std::mt19937 gen(4711);
    auto rng = [&gen] { return static_cast<unsigned>(gen()); };
    static const char* const ops[] = {
        "gsave",        "grestore",     "stroke",         "fill",      "closepath",
        "newpath",      "showpage",     "1 setlinewidth", "0 setgray", "/F1 12 selectfont",
        "(Seite) show", "currentpoint", "} bind def",     "exch def",  "0.5 0.5 scale"};
    static const char hex[] = "0123456789abcdef";
    long long written = 0, lines = 0, page = 1;
    std::string line;
    char buf[128];
    out << "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 595 842\n%%Pages: (atend)\n%%EndComments\n";
    // Only body lines count towards the size, so the file ends up slightly larger than asked.
    while (written < bytes) {
        const unsigned r = rng() % 100;
        line.clear();
        if (r < 30) {
            line = ops[rng() % (sizeof ops / sizeof *ops)];
        } else if (r < 58) {
            std::snprintf(buf, sizeof buf, "%u.%02u %u.%02u %s", rng() % 600, rng() % 100,
                          rng() % 840, rng() % 100, rng() % 2 ? "lineto" : "moveto");
            line = buf;
        } else if (r < 85) {
            // an image row: 2 hex digits per sample, broken as drivers break them
            const unsigned len = 200 + rng() % 56;
            for (unsigned i = 0; i < len; ++i) line += hex[rng() % 16];
        } else if (r < 97) {
            std::snprintf(buf, sizeof buf, "%% %u %u translate for box %u", rng() % 600,
                          rng() % 800, rng() % 1000);
            line = buf;
        } else {
            // snprintf halves the percent signs: this gives "%%Page: 1 1" first.
            std::snprintf(buf, sizeof buf, "%%%%Page: %lld %lld", page, page);
            ++page;
            line = buf;
        }
        line += (lines % 50 == 49) ? "\r\n" : "\n";  // some CR LF, as from a DOS tool
        out << line;
        written += static_cast<long long>(line.size());
        ++lines;
    }
    out << "%%Trailer\n%%EOF\n";
    // Four header lines and two trailer lines.
    return lines + 6;
}

}  // namespace bench
