// The input/output error of the suite: a failed system call on a named file, with its errno.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

class InOutError : public std::runtime_error {
public:
    // `code` is the errno of the failed call, `file` the file or device it was about.
    InOutError(int code, std::string file, const std::string& what);

    int code() const noexcept { return code_; }
    const std::string& file() const noexcept { return file_; }

    // Builds the error for the current errno: "<operation> <file>: <strerror>".
    static InOutError FromErrno(const std::string& operation, const std::string& file);

private:
    int code_;
    std::string file_;
};

}  // namespace platform
