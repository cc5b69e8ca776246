/*
 * Supplies the launcher's wording in German and English and puts the longer messages together from
 * it. Fixed texts come from one flat table through Text, while the reasons for a failed start have
 * their own table keyed by errno. A language index other than kEnglish counts as German
 * throughout.
 */
#include "kestawel/texts.h"

#include <cerrno>
#include <cstring>

namespace kestawel {

// The position is the key: German and English alternate in the order of TextId, so inserting or
// swapping a text moves every later one. A comma lost between two strings would join them and
// still compile, leaving the last element empty.
const std::array<std::string, 24> kTexts = {
    "Kestawel V. 2.31\r"
    "© die Entwickler der Drucksuite\r"
    "Aufruf: KESTAWEL <EXE-Datei> [/Lx] [/Px] [/E[x]] [/Ox]\r"
    "  /Lx  : Sprache (D,E)\r"
    "  /Px  : Hinweis\r"
    "  /E   : einstellbare Dateifilter\r"
    "  /Ex  : feste Standard-Erweiterung für Dateinamen\r"
    "  /Ox  : Optionen für aufzurufendes Programm\r"
    "         (ersetze Leerzeichen durch _ und / durch %)",
    "Kestawel V. 2.31\r"
    "© the developers of the print suite\r"
    "Calling: KESTAWEL <EXE-File> [/Lx] [/Px] [/E[x]] [/Ox]\r"
    "  /Lx  : Language (D,E)\r"
    "  /Px  : Prompt for query\r"
    "  /E   : Selectable file filter\r"
    "  /Ex  : Default file extension\r"
    "  /Ox  : Options for called program\r"
    "         (replace space by _ and / by %)",
    " nicht gefunden!",
    " not found!",
    "Aufruf: ",
    "Calling: ",
    "Typ ",
    "Type ",
    "Standardeinstellung für Typ",
    "Default type",
    "Dateinamenerweiterung:",
    "File extension:",
    "Datei wählen",
    "Select file",
    "Vorgabe",
    "Preselection",
    "Auswahl für Dateifilter oder Standarderweiterung",
    "Select file filter or default extension",
    "Abbruch",
    "Cancel",
    "|alle|*.*",
    "|all|*.*",
    "Datei-Filter",
    "File-Filter",
};

const std::string& Text(int k, int langIndex) {
    const int lang = langIndex == kEnglish ? kEnglish : kGerman;
    // For k = 7 in English this is 2 * 6 + 2 - 1 = 13, "Select file". A k outside 1 to 12 gives
    // element 0, the German usage text, whatever the language, so the index stays within the
    // table.
    const int index = k >= 1 && k <= 12 ? 2 * (k - 1) + lang - 1 : 0;
    return kTexts[static_cast<std::size_t>(index)];
}

std::string UsageBoxText(int langIndex) {
    if (langIndex == kEnglish) return Text(kUsageText, kEnglish);
    // The first return ends the last German line, the second makes the empty line.
    return Text(kUsageText, langIndex) + "\r\r" + Text(kUsageText, kEnglish);
}

const std::string& CommandCaption(int langIndex) {
    // Static, because the function returns a reference that must outlive the call.
    static const std::string german = "Befehl: ";
    static const std::string english = "Command: ";
    return langIndex == kEnglish ? english : german;
}

std::string ErrorReason(int code, int langIndex) {
    struct Reason {
        int code;
        const char* german;
        const char* english;
    };
    // EACCES and EPERM share their German words but differ in English.
    static constexpr Reason kReasons[] = {
        {ENOENT, "nicht vorhanden", "does not exist"},
        {EACCES, "keine Berechtigung", "permission denied"},
        {EPERM, "keine Berechtigung", "operation not permitted"},
        {EISDIR, "ist ein Ordner", "is a folder"},
        {ENOTDIR, "ein Teil des Pfads ist kein Ordner", "a part of the path is not a folder"},
        {ENOEXEC, "kein ausführbares Programm", "not an executable program"},
        {ELOOP, "zu viele symbolische Links", "too many symbolic links"},
        {ENAMETOOLONG, "Name zu lang", "name too long"},
        {ETXTBSY, "Datei wird gerade geschrieben", "file is being written"},
        {ENOMEM, "nicht genug Speicher", "not enough memory"},
        {EAGAIN, "zu viele Prozesse", "too many processes"},
        {E2BIG, "Argumente zu lang", "argument list too long"},
    };
    const bool english = langIndex == kEnglish;
    for (const Reason& r : kReasons)
        if (r.code == code) return english ? r.english : r.german;
    // Codes without a row use the system's own text, copied at once because a later strerror call
    // may overwrite it. In German the number goes in front, in the form "Fehler 5 (...)".
    const std::string system = std::strerror(code);
    return english ? system : "Fehler " + std::to_string(code) + " (" + system + ")";
}

std::string CannotStartText(const std::string& program, int code, int langIndex) {
    if (langIndex == kEnglish)
        return program + " cannot be started: " + ErrorReason(code, langIndex);
    return program + " kann nicht gestartet werden: " + ErrorReason(code, langIndex);
}

}  // namespace kestawel
