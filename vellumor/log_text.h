// How the interpreter's text is laid into the log: broken into lines at line feeds only, a
// text without a final line feed leaving its line open for the next one.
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

// The pieces of `text`, in order; carriage returns stay inside them.
std::vector<LogPiece> SplitLogText(std::string_view text);

// Applies `text` to a log of `lines`: each piece joins the last line (an empty log gets its
// first line), and each line feed starts a new empty line.
void AppendLogLines(std::vector<std::string>& lines, std::string_view text);

// The interpreter's bytes as the log shows them (Windows-1252).
QString LogString(std::string_view bytes);

}  // namespace vellumor
