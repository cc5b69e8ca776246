// The render process: its requests on standard input, its messages on standard output, started
// by a host program (RenderProcess) without a shell.
#include "common/render/render_engine.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    return common::render::RenderProcessMain(std::vector<std::string>(argv + 1, argv + argc));
}
