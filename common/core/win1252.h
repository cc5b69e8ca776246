// Windows-1252, the single-byte character set of texts sent to printers: conversion from the
// UTF-8 that the windows hand over.
#pragma once

#include <string>

namespace common {

// UTF-8 to Windows-1252 bytes. A character that has no such byte becomes "?"; a byte that is
// not part of valid UTF-8 is taken as a Windows-1252 byte already and kept (a text stored by
// an older program).
std::string Utf8ToWin1252(const std::string& utf8);

}  // namespace common
