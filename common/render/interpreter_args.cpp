#include "common/render/interpreter_args.h"

#include "common/render/display_format.h"

namespace common::render {

std::vector<std::string> InterpreterArguments(const std::string& program,
                                              const RenderSettings& settings) {
    std::vector<std::string> arguments = {
        program,
        "-sDEVICE=display",
        "-dDisplayFormat=" + std::to_string(DisplayFormatArg(settings.screenDepth)),
        "-r" + std::to_string(settings.resolution),
        // Without an explicit handle the library's display device reads one it never set.
        "-sDisplayHandle=16#0",
        // The documents come from outside: the interpreter keeps its safe mode.
        "-dSAFER",
        // Nobody can answer the prompt after each page; the input callback stays for
        // documents that read standard input.
        "-dNOPAUSE",
    };
    if (settings.antialias) {
        arguments.push_back("-dTextAlphaBits=4");
        arguments.push_back("-dGraphicsAlphaBits=4");
    }
    return arguments;
}

}  // namespace common::render
