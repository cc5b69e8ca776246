// Text, file-name, separated-list and number-text routines shared by every program.
// Texts are bytes (Windows-1252 where shown); paths use the platform's delimiter.
#pragma once

#include <string>

namespace common {

// The path delimiter of this platform. Linux has no drive mark: ':' is an ordinary character.
inline constexpr char PathDelim = '/';
inline constexpr bool HasDriveMark = false;
inline constexpr char DriveDelim = ':';

// The decimal character of FloatToText, PointToDecimal, DecimalToPoint and NextFloatItem.
// Starts as '.', set once at program start from the locale (InitDecimalCharFromLocale).
char DecimalChar();
void SetDecimalChar(char c);

// The start-up step of every program, before its first window: DecimalChar := the decimal
// separator of the user's locale.
void InitDecimalCharFromLocale();

std::string UpperCaseDos(const std::string& s);
std::string DosToWin(const std::string& s);
std::string TrimLeading(const std::string& s);

std::string RemoveExt(const std::string& name);
std::string ChangeExt(const std::string& name, const std::string& ext);
std::string CompleteFileName(const std::string& dir, const std::string& name,
                             const std::string& ext);
std::string AddBackslash(const std::string& path);  // appends PathDelim
std::string ShortenPath(const std::string& path, int maxLen);

std::string NextItem(std::string& s, char sep);
int NextIntItem(std::string& s, char sep, int def, bool& error);
double NextFloatItem(std::string& s, char sep, bool& error, double def);

std::string FloatToText(double x, int width, int decimals);
std::string IntToZeroText(int n, int width);
std::string PointToDecimal(const std::string& s);
std::string DecimalToPoint(const std::string& s);

// Round(x) of the suite: to the nearest integer, halves to the even neighbour.
long long RoundHalfEven(double x);

}  // namespace common
