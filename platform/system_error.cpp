/*
 * Looks an errno up in a constant table and gives its text in German or English. The search stops
 * at the first matching row, so the order of the rows does not matter as long as no code appears
 * twice. A code without a row still gives a text, made of a general phrase and the number.
 */
#include "platform/system_error.h"

#include <cerrno>

namespace platform {

namespace {

// A new row needs both texts: SystemErrorText builds a std::string from whichever pointer the
// language picks, and that must not be null.
struct Reason {
    int code;
    const char* german;
    const char* english;
};

// Our own texts in both languages rather than strerror's: those follow the C library's
// locale, not the program's language, and would put German into the viewer on a German
// desktop and English into the printers on this one.
constexpr Reason kReasons[] = {
    {ENOENT, "nicht vorhanden", "No such file or directory"},
    {EACCES, "keine Berechtigung", "Permission denied"},
    {EPERM, "Vorgang nicht erlaubt", "Operation not permitted"},
    {ELOOP, "zu viele Ebenen symbolischer Links", "Too many levels of symbolic links"},
    {EINVAL, "ungültiges Argument", "Invalid argument"},
    {EFBIG, "Datei zu groß", "File too large"},
    {ENOSPC, "kein Platz mehr auf dem Datenträger", "No space left on device"},
    {EDQUOT, "Speicherkontingent überschritten", "Disk quota exceeded"},
    {EISDIR, "ist ein Verzeichnis", "Is a directory"},
    {ENOTDIR, "ein Teil des Pfades ist kein Verzeichnis", "Not a directory"},
    {ENAMETOOLONG, "Dateiname zu lang", "File name too long"},
    {EEXIST, "Datei existiert bereits", "File exists"},
    {ENOTEMPTY, "Verzeichnis nicht leer", "Directory not empty"},
    {EXDEV, "Verweis über Dateisystemgrenzen hinweg", "Invalid cross-device link"},
    {EMLINK, "zu viele Links", "Too many links"},
    {EROFS, "Dateisystem nur lesbar", "Read-only file system"},
    {ETXTBSY, "Programmdatei ist in Benutzung", "Text file busy"},
    {EBUSY, "Gerät oder Ressource belegt", "Device or resource busy"},
    {ENXIO, "kein Gerät angeschlossen", "No such device or address"},
    {ENODEV, "kein solches Gerät", "No such device"},
    {ENOTTY, "für das Gerät ungeeigneter Aufruf", "Inappropriate ioctl for device"},
    {EIO, "Ein-/Ausgabefehler", "Input/output error"},
    {EPIPE, "der Empfänger nimmt nichts mehr an", "Broken pipe"},
    {ESPIPE, "Positionieren nicht möglich", "Illegal seek"},
    {EAGAIN, "vorübergehend nicht verfügbar", "Resource temporarily unavailable"},
    {EINTR, "unterbrochen", "Interrupted system call"},
    {EBADF, "ungültiger Dateideskriptor", "Bad file descriptor"},
    {EMFILE, "zu viele offene Dateien", "Too many open files"},
    {ENFILE, "zu viele offene Dateien im System", "Too many open files in system"},
    {ENOMEM, "nicht genügend Speicher", "Cannot allocate memory"},
    {EOVERFLOW, "Wert zu groß für den Datentyp", "Value too large for defined data type"},
    {ENOEXEC, "kein ausführbares Programm", "Exec format error"},
    {E2BIG, "Argumentliste zu lang", "Argument list too long"},
    {ECHILD, "kein Kindprozess", "No child processes"},
    {ESRCH, "kein solcher Prozess", "No such process"},
    {ECANCELED, "abgebrochen", "Operation canceled"},
    {ETIMEDOUT, "Zeitüberschreitung", "Connection timed out"},
    {ECONNREFUSED, "Verbindung abgelehnt", "Connection refused"},
    {ECONNRESET, "Verbindung vom Gegenüber zurückgesetzt", "Connection reset by peer"},
    {EOPNOTSUPP, "Vorgang nicht unterstützt", "Operation not supported"},
    {ESTALE, "veraltete Dateizugriffsnummer", "Stale file handle"},
    {ENOLCK, "keine Sperren verfügbar", "No locks available"},
    {EDEADLK, "Verklemmung vermieden", "Resource deadlock avoided"},
    {ENOSYS, "Funktion nicht implementiert", "Function not implemented"},
};

}  // namespace

// On Linux EWOULDBLOCK has the same number as EAGAIN, and ENOTSUP the same as EOPNOTSUPP, so these
// codes find their rows too.
std::string SystemErrorText(int code, Language language) {
    // Every language other than German gets the English text.
    const bool german = language == Language::German;
    for (const Reason& r : kReasons)
        if (r.code == code) return german ? r.german : r.english;
    // Reached when no row matches, which includes 0: in German it gives "Systemfehler 0". Signs
    // are not turned round either, so a negated ENOENT, -2, misses its row and gives "system error
    // -2" in English.
    return (german ? "Systemfehler " : "system error ") + std::to_string(code);
}

}  // namespace platform
