// The launcher's call: the target program, the options /L, /P, /E, /E ext and /O, and
// response files named by "@". Arguments take effect one by one, left to right; a later
// one overrides what an earlier one set.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kestawel {

// The default extension a program name gets: the platform's executables have none here.
inline constexpr const char* kProgramExtension = "";

// What the call (or the section Config of a call without arguments) settles.
struct LaunchOptions {
    std::string progFile;     // as named, completed by the program extension
    std::string progOptions;  // placed between program and file
    std::string defExt;       // upper case, without dot; empty: none
    std::string prompt = "Parameter:";
    bool filterMode = false;
    int langIndex = 1;  // 1 German, 2 English
};

// An extension in upper case as the launcher stores it: a to z become A to Z, the umlauts
// ä ö ü become Ä Ö Ü and ß becomes SS (in UTF-8); every other character stays.
std::string UpperCaseExtension(const std::string& s);

// Whether `arg` is an option. An argument that begins with "/" is the program when it names
// an existing file, and otherwise an option by its letter, so a prompt or options may hold a
// "/" ("/PDatei (txt/ps):", "/O-o_/tmp/x"). An absolute path of a file that does not exist is
// no option either when its letter is none (it is reported as not found).
bool IsOption(const std::string& arg);

// Applies one option ("/L", "/P", "/E", "/O"; other letters are ignored).
void ApplyOption(const std::string& arg, LaunchOptions& options);

// Applies every argument; a response file takes effect where its "@" argument stands.
// Returns the name of a response file that does not exist (the launcher ends then), none
// when all went through. A response file that cannot be read raises platform::InOutError.
// `programExt` is the extension a program name without "." gets.
std::optional<std::string> ApplyArguments(const std::vector<std::string>& args,
                                          LaunchOptions& options,
                                          const std::string& programExt = kProgramExtension);

}  // namespace kestawel
