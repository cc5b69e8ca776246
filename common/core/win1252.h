// Windows-1252, the single-byte character set of texts sent to printers: conversion from the
// UTF-8 that the windows hand over, and the characters of both for drawing text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace common {

// UTF-8 to Windows-1252 bytes. A character that has no such byte becomes "?"; a byte that is
// not part of valid UTF-8 is taken as a Windows-1252 byte already and kept (a text stored by
// an older program).
std::string Utf8ToWin1252(const std::string& utf8);

// Windows-1252 bytes as UTF-8, every byte one character (the five without one as their C1
// control codes), so that nothing is lost and nothing becomes U+FFFD.
std::string Win1252ToUtf8(std::string_view bytes);

// Whether `s` is valid UTF-8 throughout.
bool IsValidUtf8(std::string_view s);

// The character of the Windows-1252 byte `b`; the five bytes that have none give their C1
// control code, as the system's conversion does.
char32_t Win1252ToChar(unsigned char b);

// Decodes the UTF-8 sequence that starts at s[i] (i < s.size()) into `c`: its length, or 0
// when s[i] starts no valid sequence (overlong forms, surrogates and values beyond U+10FFFF
// are not valid).
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& c);

// Appends `c` (at most U+FFFF, as every Windows-1252 character is) to `out` as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace common
