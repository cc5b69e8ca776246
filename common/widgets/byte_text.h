// File names and entries of settings files are the system's bytes; the windows show them as
// text. Bytes that are valid UTF-8 read as UTF-8, any other byte as its Windows-1252
// character (a name written by an older program), so nothing turns into U+FFFD.
#pragma once

#include <QString>

#include <string>

namespace common {

QString TextOfBytes(const std::string& bytes);

// The bytes of a text the user typed: UTF-8.
std::string BytesOfText(const QString& text);

// Whether TextOfBytes(bytes) gives back `bytes` through BytesOfText (valid UTF-8).
bool ShownAsIs(const std::string& bytes);

// The bytes of a path that Qt's file dialogs hand back: they read names that are no UTF-8 with
// U+FFFD in place of the bytes. Each such part of `path` is looked up in its folder and taken
// as the one entry there that reads so; empty when there is none or more than one.
std::string BytesOfDialogPath(const QString& path);

}  // namespace common
