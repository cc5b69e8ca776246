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
        const std::size_t end = job.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(job.substr(start));
            break;
        }
        lines.push_back(job.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::vector<std::string> SplitJobs(const std::string& stream) {
    std::vector<std::string> jobs;
    const std::string head = "%!PS-Adobe\r\n";
    const std::string tail = "\r\nend\r\n%%EOF\r\n";
    std::size_t start = 0;
    while (start < stream.size()) {
        const std::size_t end = stream.find(tail, start);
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
