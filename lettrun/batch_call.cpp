/*
 * Turns the arguments into a BatchCall, or into one that carries an error message. The checks run
 * in a fixed order and the first that applies decides: help or version, a lone file for the
 * window, wrong numbers, empty values, and last what printing needs. The mode becomes Print only
 * after all of them, so a call that returns earlier never starts a print run.
 */
#include "lettrun/batch_call.h"

#include "platform/command_line.h"

namespace lettrun {

namespace {

const auto Wrong = platform::WrongCall<BatchCall>;

}  // namespace

BatchCall ParseCommandLine(const std::vector<std::string>& args) {
    BatchCall call;
    // Without arguments the call keeps its defaults, which means the window.
    if (args.empty()) return call;
    const platform::ScannedCommandLine scanned =
        platform::ScanCommandLine(args,
                                  {{"print", false},
                                   {"pdf-dir", true},
                                   {"printer", true},
                                   {"layout", true},
                                   {"charset", true},
                                   {"tab", true},
                                   {"font", true},
                                   {"size", true},
                                   {"orientation", true},
                                   {"dir", true}},
                                  platform::Language::German);
    if (!scanned.Ok()) return Wrong(scanned.error);
    if (platform::TakeHelpOrVersion(scanned, call)) return call;
    // The assignment inside the condition is intended: it keeps the file for the window and
    // returns if there is one.
    if ((call.open = scanned.LoneFile())) return call;
    struct IntOption {
        const char* name;
        int low, high;
        // Refers to the field in call itself, so the loop below fills the result directly.
        std::optional<int>& into;
        const char* expected;
    };
    const IntOption ints[] = {
        {"layout", 0, 2, call.layout, "0, 1 oder 2"},
        {"charset", 0, 2, call.charset, "0, 1 oder 2"},
        {"tab", -1000000, 1000000, call.tab, "eine ganze Zahl"},
        {"size", 1, 1000, call.size, "eine Zahl von 1 bis 1000"},
        {"orientation", 0, 1, call.orientation, "0 oder 1"},
    };
    for (const IntOption& o : ints) {
        const std::optional<std::string> value = scanned.Value(o.name);
        // An option left out stays empty in the call, which lets RunBatch keep the value from the
        // settings.
        if (!value) continue;
        o.into = platform::NumberInRange(*value, o.low, o.high);
        // No number and a number out of range end up here alike: "--layout 3" gives the message
        // --layout erwartet 0, 1 oder 2, nicht "3". With several wrong values, the first in the
        // table is reported.
        if (!o.into) {
            return Wrong(std::string("--") + o.name + " erwartet " + o.expected + ", nicht \"" +
                         *value + "\"");
        }
    }
    for (const char* name : {"pdf-dir", "printer", "font"}) {
        const std::optional<std::string> value = scanned.Value(name);
        // An empty text would count as present and take the place of the setting; an empty
        // --pdf-dir, for example, would pass over PdfDir and lead to the documents folder.
        if (value && value->empty()) return Wrong(std::string("--") + name + " braucht einen Wert");
    }
    call.pdfDir = scanned.Value("pdf-dir");
    call.printer = scanned.Value("printer");
    call.font = scanned.Value("font");
    call.dir = scanned.Value("dir");
    call.patterns = scanned.positional;
    // Checked after the values, so a wrong value is reported even when --print is missing too.
    if (!scanned.Has("print")) return Wrong("ohne Fenster druckt nur --print (siehe --help)");
    if (call.patterns.empty()) return Wrong("keine Datei angegeben");
    call.mode = BatchCall::Mode::Print;
    return call;
}

// The ranges and exit codes are written out by hand here, so they have to be kept in step with the
// table in ParseCommandLine and the statuses of RunBatch.
std::string HelpText() {
    return "Aufruf: lettrun --print [--pdf-dir VERZEICHNIS] [--printer NAME] [--layout 0|1|2]\n"
           "                [--charset 0|1|2] [--tab N] [--font NAME] [--size PT]\n"
           "                [--orientation 0|1] [--dir VERZEICHNIS] MUSTER...\n"
           "       lettrun [DATEI]\n"
           "       lettrun --help | --version\n"
           "\n"
           "Druckt Textdateien ohne Fenster, jede gefundene Datei als ein Dokument. Ohne\n"
           "Optionen öffnet sich das Fenster, mit DATEI in Verzeichnis und Dateiname.\n"
           "\n"
           "  --print             ohne Fenster drucken\n"
           "  --pdf-dir VERZ.     Verzeichnis des Druckers \"PDF\": jede Datei NAME wird\n"
           "                      dort zu NAME.pdf (sonst PdfDir der Einstellungen, dann\n"
           "                      der Dokumente-Ordner)\n"
           "  --printer NAME      auf diese CUPS-Warteschlange drucken (sonst \"PDF\")\n"
           "  --layout 0|1|2      ohne Kopf, mit Kopf, nur Seitenzahl\n"
           "  --charset 0|1|2     Windows, DOS, UTF-8\n"
           "  --tab N             Tabweite in Zeichen\n"
           "  --font NAME         Druckfont\n"
           "  --size PT           Schriftgröße in Punkt\n"
           "  --orientation 0|1   Hochformat, Querformat\n"
           "  --dir VERZEICHNIS   Verzeichnis der Muster (sonst das aktuelle)\n"
           "  MUSTER              Dateinamen mit * und ?\n"
           "\n"
           "Ausgelassene Optionen nehmen die Werte aus lettrun.ini im Dokumente-Ordner; die\n"
           "Datei wird nur gelesen. Meldungen gehen nach stderr. Rückgabewert: 0 alles\n"
           "gedruckt, 1 ein Dokument scheiterte oder eine Datei wurde nicht gefunden,\n"
           "2 falscher Aufruf.\n";
}

}  // namespace lettrun
