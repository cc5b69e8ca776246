// Starting the target program: where its name leads, the command line formed from program,
// options and file, and the arguments that line splits into. Nothing goes through a shell.
#pragma once

#include <string>
#include <vector>

namespace kestawel {

// The file that runs for `progFile`, empty when there is none: a name with "/" is that file;
// a bare name is the program a shell finds on PATH, else the file in the current directory
// (as "./name"), so a file lying in the folder cannot stand in for an installed program.
std::string ResolveProgram(const std::string& progFile);

// The file argument: `text` with "." and `defExt` appended when it has no "." and an
// extension is fixed; otherwise `text` unchanged.
std::string FileArgument(const std::string& text, const std::string& defExt);

// program, blank, options, blank, file: nothing is quoted.
std::string CommandLine(const std::string& progFile, const std::string& progOptions,
                        const std::string& fileArgument);

// The arguments the program is started with: `program` whole (a name with blanks stays one
// program), then the rest of the command line split as a C runtime splits it.
std::vector<std::string> StartArguments(const std::string& program, const std::string& progOptions,
                                        const std::string& fileArgument);

}  // namespace kestawel
