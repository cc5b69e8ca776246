/*
 * Turns an errno value, an operation and a file name into an exception whose text is ready to
 * show. FromErrno passes on to FromCode, which has OperationFailed word the message and keeps code
 * and file beside it for callers that must tell errors apart.
 */
#include "platform/io_error.h"

#include "platform/system_error.h"

#include <cerrno>

namespace platform {

InOutError::InOutError(int code, std::string file, const std::string& what)
    : std::runtime_error(what), code_(code), file_(std::move(file)) {}

InOutError InOutError::FromErrno(const std::string& operation, const std::string& file) {
    return FromCode(errno, operation, file);
}

// The language is read when the error is built; a later SetProgramLanguage does not change its
// text.
InOutError InOutError::FromCode(int code, const std::string& operation, const std::string& file) {
    return InOutError(code, file, OperationFailed(code, operation, file, ProgramLanguage()));
}

std::string OperationFailed(int code, const std::string& operation, const std::string& file,
                            Language language) {
    const std::string reason = SystemErrorText(code, language);
    if (language != Language::German) return operation + " " + file + ": " + reason;
    struct Verb {
        const char* operation;
        const char* german;  // "<file> <german>: <reason>"
    };
    static constexpr Verb kVerbs[] = {
        {"open", "lässt sich nicht öffnen"},     {"read", "lässt sich nicht lesen"},
        {"write", "lässt sich nicht schreiben"}, {"create", "lässt sich nicht anlegen"},
        {"close", "lässt sich nicht schließen"}, {"start", "lässt sich nicht starten"},
    };
    for (const Verb& v : kVerbs) {
        if (operation != v.operation) continue;
        std::string message = file;
        message.append(" ").append(v.german).append(": ").append(reason);
        return message;
    }
    if (operation == "wait for") return "Warten auf " + file + " fehlgeschlagen: " + reason;
    if (operation == "position of") return "Position in " + file + " nicht ermittelbar: " + reason;
    if (operation == "size of") return "Größe von " + file + " nicht ermittelbar: " + reason;
    // An operation without German wording still gives the file and the reason, but is not named
    // itself.
    return file + ": " + reason;
}

}  // namespace platform
