// How the interpreter's text is laid into the log: broken into lines at line feeds, a text
// without a final line end leaving its line open for the next one. A carriage return ends a
// line too (the log draws it as the line break it is on a terminal); a CR LF pair is one
// line end, also when the two arrive in different texts.
#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace vellumor {

struct LogPiece {
    std::string text;
    bool newLine = false;  // a new (empty) line follows the piece
};

// Splits the texts of one stream in turn; it remembers a carriage return that ended the
// last text, so that a line feed opening the next one makes no second line end.
class LogBreaker {
public:
    std::vector<LogPiece> Split(std::string_view text);

private:
    bool afterReturn_ = false;
};

// The interpreter's bytes as the log shows them (Windows-1252).
QString LogString(std::string_view bytes);

}  // namespace vellumor
