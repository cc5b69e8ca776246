// The system's reason for a failed call as the user reads it, in the program's language:
// one table for every message that shows an errno, in every program.
#pragma once

#include "platform/language.h"

#include <string>

namespace platform {

// "nicht vorhanden" / "No such file or directory" for ENOENT, and so on for every errno a
// file, a device, a pipe or a started program can meet; an errno outside the table is
// given by its number ("Systemfehler 200" / "system error 200").
std::string SystemErrorText(int code, Language language);
inline std::string SystemErrorText(int code) {
    return SystemErrorText(code, ProgramLanguage());
}

}  // namespace platform
