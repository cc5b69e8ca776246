/*
 * Turns the launcher's arguments into LaunchOptions. ApplyArguments walks the list and hands each
 * plain argument to ApplyOne, where IsOption decides between an option and the program name. The
 * lines of a response file go straight to ApplyOne as well, so a line beginning with "@" inside
 * one is not opened as a further response file but taken as a program name.
 */
#include "kestawel/command_line.h"

#include "common/core/win_sub.h"
#include "platform/io_error.h"

#include <filesystem>
#include <fstream>

namespace kestawel {
namespace {

void ApplyProgram(const std::string& arg, LaunchOptions& options, const std::string& ext) {
    options.progFile = common::CompleteFileName("", arg, ext);
}

void ApplyOne(const std::string& arg, LaunchOptions& options, const std::string& ext) {
    if (IsOption(arg))
        ApplyOption(arg, options);
    else
        ApplyProgram(arg, options, ext);
}

// Only a regular file is read: a FIFO or a device would hold the launcher before its window.
bool IsRegularFile(const std::string& name) {
    // With the error code a failed lookup counts as "no regular file" instead of raising.
    std::error_code ec;
    return std::filesystem::is_regular_file(name, ec);
}

// Each line is one whole argument: blanks are kept and quotes have no meaning.
void ApplyResponseFile(const std::string& name, LaunchOptions& options, const std::string& ext) {
    std::ifstream in(name, std::ios::binary);
    if (!in) throw platform::InOutError::FromErrno("open", name);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // An empty line names nothing.
        if (!line.empty()) ApplyOne(line, options, ext);
    }
    // The loop ends the same way at the end of the file and on a read error; only bad() tells them
    // apart.
    if (in.bad()) throw platform::InOutError::FromErrno("read", name);
}

}  // namespace

std::string UpperCaseExtension(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= 'a' && c <= 'z') {
            out += static_cast<char>(c - 'a' + 'A');
        } else if (c == '\xC3' && i + 1 < s.size()) {
            // The byte after \xC3 is read together with it, and any pair not listed is put back
            // unchanged. Each case writes as many bytes as it reads, so the reserved size is
            // enough.
            const char next = s[i + 1];
            ++i;
            switch (next) {
                case '\xA4':
                    out += "\xC3\x84";
                    break;  // ä
                case '\xB6':
                    out += "\xC3\x96";
                    break;  // ö
                case '\xBC':
                    out += "\xC3\x9C";
                    break;  // ü
                case '\x9F':
                    out += "SS";
                    break;  // ß
                default:
                    out += c;
                    out += next;
            }
        } else {
            out += c;
        }
    }
    return out;
}

bool IsOption(const std::string& arg) {
    if (arg.empty() || arg[0] != '/') return false;
    // Comes before the look at the letter, so an existing file "/p" is the program and not a
    // prompt.
    if (IsRegularFile(arg)) return false;
    // Without a second "/" any letter makes an option, even one ApplyOption ignores. With one the
    // letter decides: a missing "/usr/x" is a program name, "/Ptxt/ps" a prompt.
    if (arg.size() < 2 || arg.find('/', 1) == std::string::npos) return true;
    switch (arg[1]) {
        case 'L':
        case 'l':
        case 'P':
        case 'p':
        case 'E':
        case 'e':
        case 'O':
        case 'o':
            return true;
        default:
            return false;
    }
}

void ApplyOption(const std::string& arg, LaunchOptions& options) {
    if (arg.size() < 2) return;
    const std::string value = arg.substr(2);
    switch (arg[1]) {
        case 'L':
        case 'l':
            // Only the first letter of the value counts; any other than D or E keeps the language
            // set before.
            if (value.empty()) break;
            if (value[0] == 'D' || value[0] == 'd') options.langIndex = 1;
            if (value[0] == 'E' || value[0] == 'e') options.langIndex = 2;
            break;
        case 'P':
        case 'p':
            options.prompt = value;
            break;
        case 'E':
        case 'e':
            options.filterMode = true;
            // "/E" alone turns the filter mode on and keeps an extension set earlier.
            if (!value.empty()) options.defExt = UpperCaseExtension(value);
            break;
        case 'O':
        case 'o': {
            // "_" stands for a blank and "%" for "/": "/O-o_%tmp%x" gives "-o /tmp/x".
            std::string text = value;
            for (char& c : text) {
                if (c == '_') c = ' ';
                if (c == '%') c = '/';
            }
            options.progOptions = text;
            break;
        }
        default:
            break;
    }
}

std::optional<std::string> ApplyArguments(const std::vector<std::string>& args,
                                          LaunchOptions& options, const std::string& programExt) {
    for (const std::string& arg : args) {
        if (!arg.empty() && arg[0] == '@') {
            const std::string name = arg.substr(1);
            // What the arguments before this one set stays in `options`.
            if (!IsRegularFile(name)) return name;
            ApplyResponseFile(name, options, programExt);
        } else {
            ApplyOne(arg, options, programExt);
        }
    }
    return std::nullopt;
}

}  // namespace kestawel
