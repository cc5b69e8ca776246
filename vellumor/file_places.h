// The place last shown in each file (its page, zoom and rotation), for the last few hundred
// files, so that a file opened again comes up where its reader left it. The places live in a
// file of their own beside the viewer's settings, one line a file, the most recent first.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vellumor {

struct FilePlace {
    int page = 1;
    // The view's zoom as the view writes it, kept as it is; empty for none.
    std::string zoom;
    int rotation = 0;  // degrees
    bool operator==(const FilePlace&) const = default;
};

// The places by file name, the most recently put first; beyond `capacity` the least recent
// go first.
class FilePlaces {
public:
    static constexpr std::size_t kCapacity = 300;

    explicit FilePlaces(std::size_t capacity = kCapacity) : capacity_(capacity) {}

    std::optional<FilePlace> Find(const std::string& file) const;
    void Put(const std::string& file, const FilePlace& place);
    std::size_t Size() const { return entries_.size(); }

    // The lines of the file and back. A line that does not read as a place is left out, as
    // are lines beyond the capacity and a file named twice (the first counts).
    std::vector<std::string> Lines() const;
    static FilePlaces FromLines(const std::vector<std::string>& lines,
                                std::size_t capacity = kCapacity);

private:
    std::size_t capacity_;
    std::vector<std::pair<std::string, FilePlace>> entries_;
};

// The places file beside the settings file `settingsFile`.
std::string PlacesFileBeside(const std::string& settingsFile);

// The file's place as remembered in `placesFile`; none when it is not there or the file
// cannot be read.
std::optional<FilePlace> RecallPlace(const std::string& placesFile, const std::string& file);
// Puts the file's place first in `placesFile`, read afresh (another viewer may have written
// it since), replacing it atomically. A file that cannot be read as places is started anew;
// raises platform::InOutError when it cannot be written.
void RememberPlace(const std::string& placesFile, const std::string& file, const FilePlace& place);

}  // namespace vellumor
