#include "platform/io_error.h"

#include <cerrno>
#include <cstring>

namespace platform {

InOutError::InOutError(int code, std::string file, const std::string& what)
    : std::runtime_error(what), code_(code), file_(std::move(file)) {}

InOutError InOutError::FromErrno(const std::string& operation, const std::string& file) {
    const int code = errno;
    return InOutError(code, file, operation + " " + file + ": " + std::strerror(code));
}

}  // namespace platform
