// A deliberately slow printer for tests: reads its standard input BYTES at a time with a
// pause of MS milliseconds after each read, until the input ends, and throws it away.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    const long bytes = argc > 1 ? std::atol(argv[1]) : 1024;
    const long ms = argc > 2 ? std::atol(argv[2]) : 25;
    std::vector<char> buffer(static_cast<std::size_t>(bytes > 0 ? bytes : 1));
    while (::read(0, buffer.data(), buffer.size()) > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return 0;
}
