// The settings file on any bytes: reading never fails, and one write changes exactly the
// value written: every other key of the sections looked at reads as before. The same writes
// gathered in an update reach the disk only at the commit, as the same file.
#include "platform/profile_file.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string Trim(const std::string& s) {
    const std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

const char* const kSections[] = {"Config", "config", "History", "a", ""};

std::map<std::string, std::string> Snapshot(const platform::ProfileFile& ini) {
    std::map<std::string, std::string> values;
    for (const char* section : kSections)
        for (const std::string& key : ini.ReadSection(section)) {
            values[Lower(section) + "\n" + Lower(key)] = ini.ReadString(section, key, "\x01");
            (void)ini.ReadInteger(section, key, 0);
            (void)ini.ValueExists(section, key);
        }
    return values;
}

std::string ReadAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string dir = [] {
        std::string templ = (std::filesystem::temp_directory_path() / "fuzz-ini-XXXXXX").string();
        if (!mkdtemp(templ.data())) Fail("mkdtemp");
        return templ;
    }();
    const std::string file = dir + "/f.ini";
    const std::string input(reinterpret_cast<const char*>(data), size);
    // The value to write: the first line of the input, at most 40 bytes.
    const std::string value =
        input.substr(0, std::min<std::size_t>(40, input.find_first_of("\r\n")));
    std::ofstream(file, std::ios::binary | std::ios::trunc) << input;

    platform::ProfileFile ini(file);
    std::map<std::string, std::string> before = Snapshot(ini);
    (void)ini.SectionExists("Config");
    ini.WriteString("Config", "FuzzKey", value);
    if (ini.ReadString("config", "fuzzkey", "\x01") != Trim(value)) Fail("value not read back");
    before["config\nfuzzkey"] = Trim(value);
    const std::map<std::string, std::string> after = Snapshot(ini);
    if (after != before) Fail("a write changed another value");
    ini.DeleteKey("Config", "FuzzKey");
    if (ini.ValueExists("Config", "FuzzKey")) Fail("key not deleted");

    // The same writes as one update: the disk keeps the old file until the commit, and the
    // committed file is the one the single writes gave.
    const std::string single = ReadAll(file);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << input;
    {
        platform::ProfileUpdate update(ini);
        ini.WriteString("Config", "FuzzKey", value);
        if (ini.ReadString("config", "fuzzkey", "\x01") != Trim(value)) Fail("update not read");
        ini.DeleteKey("Config", "FuzzKey");
        if (ReadAll(file) != input) Fail("the disk changed before the commit");
        update.Commit();
    }
    if (ReadAll(file) != single) Fail("update differs from the single writes");
    return 0;
}
