#include "common/render/interpreter_args.h"

#include "common/render/display_format.h"
#include "common/render/supersample.h"

namespace common::render {

int ReduceFactor(const RenderSettings& settings) {
    if (!settings.antialias) return 1;
    const int bits = HeaderFromFormat(DisplayFormatArg(settings.screenDepth), 1, 1).biBitCount;
    return bits >= 24 ? SupersampleFactor(settings.resolution) : 1;
}

std::vector<std::string> InterpreterArguments(const std::string& program,
                                              const RenderSettings& settings) {
    const int factor = ReduceFactor(settings);
    std::vector<std::string> arguments = {
        program,
        "-sDEVICE=display",
        "-dDisplayFormat=" + std::to_string(DisplayFormatArg(settings.screenDepth)),
        "-r" + std::to_string(settings.resolution * factor),
        // Without an explicit handle the library's display device reads one it never set.
        "-sDisplayHandle=16#0",
        // The documents come from outside: the interpreter keeps its safe mode.
        "-dSAFER",
        // Nobody can answer the prompt after each page; the input callback stays for
        // documents that read standard input.
        "-dNOPAUSE",
    };
    if (settings.antialias && factor == 1) {
        arguments.push_back("-dTextAlphaBits=4");
        arguments.push_back("-dGraphicsAlphaBits=4");
    }
    return arguments;
}

std::vector<std::string> TextArguments(const std::string& program) {
    return {
        program,
        "-sDEVICE=txtwrite",
        "-dTextFormat=0",  // every character with its box, in document order
        "-r" + std::to_string(kTextResolution),
        // The render process hands what the device writes to "-" to the host on its own
        // (DeviceOutput); the document's own %stdout goes to standard error all the same, so
        // that a reader of both never mixes them.
        "-sOutputFile=-",
        "-sstdout=%stderr",
        "-dQUIET",
        "-dSAFER",
        "-dNOPAUSE",
    };
}

}  // namespace common::render
