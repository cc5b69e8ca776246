// Starting the target program: where its name leads, the file argument, the arguments the
// program is started with and how they are shown, and why a program cannot be started.
// Nothing goes through a shell.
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

// program, blank, options, blank, file: the command line as the settings describe it.
std::string CommandLine(const std::string& progFile, const std::string& progOptions,
                        const std::string& fileArgument);

// The arguments the program is started with: `program` whole, the options split as a C
// runtime splits them, then the file argument as one argument, blanks and quotes included
// (none when it is empty). A file argument that begins with "-" gets "./" in front, so that
// no program takes the name for one of its options.
std::vector<std::string> StartArguments(const std::string& program, const std::string& progOptions,
                                        const std::string& fileArgument);

// Arguments as one line that splits back into them: an argument that is empty or holds a
// blank, a tab or a double quote stands in double quotes, its quotes (and the backslashes
// before them) escaped with a backslash.
std::string QuoteArguments(const std::vector<std::string>& argv);

}  // namespace kestawel
