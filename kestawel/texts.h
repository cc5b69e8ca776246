// The launcher's texts: one table of twelve texts, each in German and English. Lines within a
// text are separated by a single carriage return.
#pragma once

#include <array>
#include <string>

namespace kestawel {

// LangIndex values.
inline constexpr int kGerman = 1;
inline constexpr int kEnglish = 2;

// Element 2(k-1) + LangIndex - 1 is text k in language LangIndex.
extern const std::array<std::string, 24> kTexts;

enum TextId : int {
    kUsageText = 1,
    kNotFound = 2,
    kCaption = 3,
    kTypeCaption = 4,
    kExtQueryCaption = 5,
    kExtQueryPrompt = 6,
    kOpenTitle = 7,
    kPreselection = 8,
    kFilterHint = 9,
    kCancelCaption = 10,
    kFilterTail = 11,
    kFilterDialogCaption = 12,
};

// Text `k` (1..12) in language `langIndex` (1 German, 2 English).
const std::string& Text(int k, int langIndex);

// The box shown when no program is named: the usage text of the language, an empty line and
// the English one; in English the text stands once.
std::string UsageBoxText(int langIndex);

// The caption in front of the command the window shows: "Befehl: " / "Command: ".
const std::string& CommandCaption(int langIndex);

// Why a program cannot be started, for errno `code`, in language `langIndex`: "keine
// Berechtigung", "nicht vorhanden", ... / "permission denied", "does not exist", ...
std::string ErrorReason(int code, int langIndex);

// The box shown when `program` cannot be started, with the reason for errno `code`.
std::string CannotStartText(const std::string& program, int code, int langIndex);

}  // namespace kestawel
