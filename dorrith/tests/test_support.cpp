/*
 * Cuts a printed stream into jobs and a job into lines for the tests to compare, and builds the
 * request they start from.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

namespace dorrith::test {

std::string Fixture(const std::string& name) {
    return std::string(SUITE_TESTDATA_DIR) + "/" + name;
}

std::vector<std::string> JobLines(const std::string& job) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < job.size()) {
        const std::size_t end = job.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(job.substr(start));
            break;
        }
        lines.push_back(job.substr(start, end - start));
        // CR LF counts as one line end: in "a\r\nb" the end is at 1 and the next line starts at 3.
        // At a final lone CR, compare sees one character and advances by 1.
        start = end + (job.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

std::vector<std::string> SplitJobs(const std::string& stream) {
    std::vector<std::string> jobs;
    const std::string head = "%!PS-Adobe\r\n";
    const std::string tail = "end\r\n%%EOF\r\n";  // at the start of a line
    std::size_t start = 0;
    while (start < stream.size()) {
        std::size_t end = stream.find(tail, start);
        // Skips a match inside a longer word, such as "append" before "%%EOF".
        while (end != std::string::npos && end > start && stream[end - 1] != '\n' &&
               stream[end - 1] != '\r')
            end = stream.find(tail, end + 1);
        // A malformed stream yields one marked entry and stops, so the comparison fails visibly.
        if (stream.compare(start, head.size(), head) != 0 || end == std::string::npos) {
            jobs.push_back("<not a job: " + stream.substr(start, 40) + ">");
            break;
        }
        jobs.push_back(stream.substr(start, end + tail.size() - start));
        start = end + tail.size();
    }
    return jobs;
}

PrintRequest RequestToFile(const TempDir& dir, const std::string& files) {
    PrintRequest r;
    r.fileList = files;
    r.directory = dir.path().string();
    r.printer = 0;
    r.printFile = "out.prn";
    r.window = WindowPos{100, 200};
    return r;
}

}  // namespace dorrith::test
