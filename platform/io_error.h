// The input/output error of the suite: a failed system call on a named file, with its errno.
#pragma once

#include "platform/language.h"

#include <stdexcept>
#include <string>

namespace platform {

class InOutError : public std::runtime_error {
public:
    // `code` is the errno of the failed call, `file` the file or device it was about.
    InOutError(int code, std::string file, const std::string& what);

    int code() const noexcept { return code_; }
    const std::string& file() const noexcept { return file_; }

    // Builds the error for the current errno, in the program's language (OperationFailed).
    static InOutError FromErrno(const std::string& operation, const std::string& file);
    static InOutError FromCode(int code, const std::string& operation, const std::string& file);

private:
    int code_;
    std::string file_;
};

// The message of a failed `operation` ("open", "read", "write", "create", "close", "start",
// "wait for", "position of", "size of") on `file`: "write FILE: Is a directory" in English,
// "FILE lässt sich nicht schreiben: ist ein Verzeichnis" in German.
std::string OperationFailed(int code, const std::string& operation, const std::string& file,
                            Language language);

}  // namespace platform
