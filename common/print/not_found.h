// The message of the printing programs for a file or pattern that names nothing: the name
// in capitals, then " nicht gefunden!".
#pragma once

#include <string>

namespace common::print {

// "<NAME IN CAPITALS> nicht gefunden!"
std::string NotFoundMessage(const std::string& name);

// A file name in capitals for messages: names in UTF-8 get their Latin letters upper-cased
// (ß becomes SS) and stay valid UTF-8; other byte names go through UpperCaseDos.
std::string UpperCaseFileName(const std::string& name);

}  // namespace common::print
