// Dorrith's settings on any file: ReadConfig through the settings class never fails and gives
// only values the window can show; the settings written as the window writes them when it
// closes (one update over whatever the file held) read back as written, and the file's other
// sections keep their values. Inputs are meant to be large (see fuzz/run.sh).
#include "common/core/ini_file_ext.h"
#include "common/core/win_sub.h"
#include "dorrith/settings.h"

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string dir = [] {
        std::string templ = (std::filesystem::temp_directory_path() / "fuzz-cfg-XXXXXX").string();
        if (!mkdtemp(templ.data())) Fail("mkdtemp");
        return templ;
    }();
    const std::string file = dir + "/dorrith.INI";
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << input;

    const dorrith::Config c = dorrith::ReadConfig(file);
    if (!c.problem.empty()) Fail("a plain file reported unreadable");
    if (c.layout < 0 || c.layout > 1 || c.duplex < 0 || c.duplex > 1)
        Fail("radio item out of range");
    if (c.printer < 0 || c.printer > 4) Fail("printer out of range");
    if (c.printFile.find_first_of("\r\n") != std::string::npos) Fail("line end in a value");

    const std::string otherBefore = common::TIniFileExt(file).ReadString("Other", "Key", "\x01");
    // The window's writing: the values it holds (here from the input) over the file's own.
    std::string printFile = input.substr(0, std::min<std::size_t>(24, input.find_first_of("\r\n")));
    // Written as given, read back without surrounding blanks.
    const std::size_t b = printFile.find_first_not_of(" \t");
    printFile = b == std::string::npos
                    ? std::string()
                    : printFile.substr(b, printFile.find_last_not_of(" \t") - b + 1);
    const double width = 1 + (size % 400) / 10.0, height = 1 + (size % 373) / 10.0;
    {
        common::TIniFileExt ini(file);
        platform::ProfileUpdate update(ini);
        ini.WriteInteger("Config", "Layout", 1 - c.layout);
        ini.WriteInteger("Config", "Duplex", 1 - c.duplex);
        ini.WriteInteger("Config", "Printer", (c.printer + 1) % 5);
        ini.WriteString("Config", "PrintFile", printFile);
        ini.WriteReal("Config", "PaperHeight", height, 6, 1);
        ini.WriteReal("Config", "PaperWidth", width, 6, 1);
        update.Commit();
    }
    const dorrith::Config back = dorrith::ReadConfig(file);
    if (back.layout != 1 - c.layout || back.duplex != 1 - c.duplex ||
        back.printer != (c.printer + 1) % 5)
        Fail("numbers not read back");
    if (back.printFile != printFile) Fail("print file not read back");
    if (std::fabs(back.paperHeight - height) > 1e-9 || std::fabs(back.paperWidth - width) > 1e-9)
        Fail("paper not read back");
    if (common::TIniFileExt(file).ReadString("Other", "Key", "\x01") != otherBefore)
        Fail("another section changed");
    return 0;
}
