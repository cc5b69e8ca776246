// TIniFileExt: the settings file of the programs. Number reading takes only the first word
// of a value, so a comment may follow it; real numbers follow the decimal character.
#pragma once

#include "platform/profile_file.h"

namespace common {

class TIniFileExt : public platform::ProfileFile {
public:
    using platform::ProfileFile::ProfileFile;

    int ReadInteger(const std::string& section, const std::string& ident, int def) const override;
    bool ReadBool(const std::string& section, const std::string& ident, bool def) const override;
    double ReadReal(const std::string& section, const std::string& ident, double def) const;
    void WriteReal(const std::string& section, const std::string& ident, double value, int width,
                   int decimals);
};

}  // namespace common
