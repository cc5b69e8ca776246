/*
 * Keeps a list of file places, newest first, and stores it as tab-separated text. RememberPlace
 * reads the whole list, moves one entry to the front and writes the list back; RecallPlace reads
 * it and looks one entry up. Nothing is cached between these calls. Lines and ParseLine are the
 * two directions of the text form and have to change together.
 */
#include "vellumor/file_places.h"

#include "platform/profile_file.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

namespace vellumor {

namespace {

// Each line: page, rotation, zoom and the file's name, separated by tabs; the zoom and the
// name with "%", tab, CR and LF written as "%XX", so that any name a file system allows fits.
constexpr char kHeader[] = "# vellumor: page, rotation, zoom and file last shown, newest first";
// In bytes, measured after unescaping; ParseLine drops a line whose name is longer.
constexpr std::size_t kLongestName = 8192;
// Room for every line at the longest name.
constexpr std::size_t kLargestFile = std::size_t{4} << 20;

// The percent sign is escaped too, which makes the way back unambiguous: a tab becomes "%09" and
// "50%" becomes "50%25". Other bytes, UTF-8 sequences included, pass unchanged.
std::string Escaped(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '%' || c == '\t' || c == '\r' || c == '\n') {
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

// Gives -1 for anything but a hex digit. Lower case is read as well, though Escaped writes upper
// case.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<std::string> Unescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must be there. In "a%4" the sign is at 1 and 1 + 2 reaches the size 3, so
        // the text is refused; "a%41" has size 4 and gives "aA".
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = HexDigit(text[i + 1]);
        const int low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// The whole text has to be the number: "", "12x", " 5" and a value too large for an int give
// nothing, while "-90" is read.
std::optional<int> Number(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Cuts at the first three tabs and takes the rest as the name, then unescapes; splitting first
// keeps an escaped tab from ending a field. "3", "90", "1.5" and "/a%09b" joined by tabs give page
// 3, rotation 90, zoom "1.5" and a name with a tab in it. One bad field rejects the line.
std::optional<std::pair<std::string, FilePlace>> ParseLine(std::string_view line) {
    std::string_view fields[4];
    for (int i = 0; i < 3; ++i) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) return std::nullopt;
        fields[i] = line.substr(0, tab);
        line.remove_prefix(tab + 1);
    }
    fields[3] = line;
    const std::optional<int> page = Number(fields[0]);
    const std::optional<int> rotation = Number(fields[1]);
    std::optional<std::string> zoom = Unescaped(fields[2]);
    std::optional<std::string> file = Unescaped(fields[3]);
    if (!page || *page < 1 || !rotation || !zoom || !file || file->empty() ||
        file->front() != '/' || file->size() > kLongestName)
        return std::nullopt;
    // FilePlace runs page, zoom, rotation, while the line has the rotation before the zoom.
    return std::make_pair(std::move(*file), FilePlace{*page, std::move(*zoom), *rotation});
}

}  // namespace

// Names are compared byte for byte, so two spellings of one path are two entries.
std::optional<FilePlace> FilePlaces::Find(const std::string& file) const {
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const auto& entry) { return entry.first == file; });
    if (found == entries_.end()) return std::nullopt;
    return found->second;
}

void FilePlaces::Put(const std::string& file, const FilePlace& place) {
    // Erasing the old entry first keeps a file in the list once only. With a capacity of 2 and the
    // entries a, b, putting b gives b, a, and putting c then gives c, b.
    std::erase_if(entries_, [&](const auto& entry) { return entry.first == file; });
    entries_.insert(entries_.begin(), {file, place});
    if (entries_.size() > capacity_) entries_.resize(capacity_);
}

std::vector<std::string> FilePlaces::Lines() const {
    std::vector<std::string> lines{kHeader};
    for (const auto& [file, place] : entries_)
        lines.push_back(std::to_string(place.page) + '\t' + std::to_string(place.rotation) + '\t' +
                        Escaped(place.zoom) + '\t' + Escaped(file));
    return lines;
}

FilePlaces FilePlaces::FromLines(const std::vector<std::string>& lines, std::size_t capacity) {
    FilePlaces places(capacity);
    for (const std::string& line : lines) {
        // Counts the entries taken, not the lines read, so rejected lines use up no room.
        if (places.entries_.size() >= capacity) break;
        if (line.empty() || line.front() == '#') continue;
        auto entry = ParseLine(line);
        if (!entry || places.Find(entry->first)) continue;
        // Appended, since the lines already come newest first; Put would turn the order round.
        places.entries_.push_back(std::move(*entry));
    }
    return places;
}

std::string PlacesFileBeside(const std::string& settingsFile) {
    return (std::filesystem::path(settingsFile).parent_path() / "vellumor-places.txt").string();
}

std::optional<FilePlace> RecallPlace(const std::string& placesFile, const std::string& file) {
    const platform::ProfileFile places(placesFile, platform::ProfileLinks::Follow, kLargestFile);
    if (places.Problem() != platform::ProfileProblem::None) return std::nullopt;
    try {
        return FilePlaces::FromLines(places.ReadLines()).Find(file);
    } catch (const std::exception&) {
        return std::nullopt;  // it changed into something unreadable meanwhile
    }
}

void RememberPlace(const std::string& placesFile, const std::string& file, const FilePlace& place) {
    // The form with an error code does not throw. A folder that cannot be made is passed over
    // here, and the failure comes out when the file is written.
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(placesFile).parent_path(), error);
    platform::ProfileFile places(placesFile, platform::ProfileLinks::Follow, kLargestFile);
    FilePlaces known;
    if (places.Problem() == platform::ProfileProblem::None) {
        try {
            known = FilePlaces::FromLines(places.ReadLines());
        } catch (const std::exception&) {
            known = FilePlaces();
        }
    }
    known.Put(file, place);
    places.WriteLines(known.Lines());
}

}  // namespace vellumor
