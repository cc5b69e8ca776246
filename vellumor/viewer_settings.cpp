/*
 * Loads the viewer's settings from an ini file and writes back the two values that change while it
 * runs. Reading starts from the defaults in ViewerSettings and replaces each one only when the
 * file holds a usable value, so a partly filled file still gives a complete result. The limits are
 * whole megabytes in the file and bytes in memory.
 */
#include "vellumor/viewer_settings.h"

#include "platform/profile_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace vellumor {

namespace {

constexpr const char* kView = "View";
constexpr const char* kLimits = "Limits";

// The default goes in as megabytes and the answer is shifted back: 256 becomes 268435456 bytes.
// Zero or a negative number gives `def` itself, so no limit can be set to nothing.
std::uint64_t Megabytes(const platform::ProfileFile& ini, const char* key, std::uint64_t def) {
    const int value = ini.ReadInteger(kLimits, key, static_cast<int>(def >> 20));
    return value > 0 ? static_cast<std::uint64_t>(value) << 20 : def;
}

}  // namespace

std::string ViewerSettingsFile() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QFile::encodeName(base + "/print-suite/vellumor.ini").toStdString();
}

ViewerSettings ReadViewerSettings(const std::string& fileName) {
    const platform::ProfileFile ini(fileName);
    ViewerSettings settings;
    settings.problem = ini.ProblemMessage(platform::Language::English);
    settings.antialias = ini.ReadBool(kView, "Antialias", settings.antialias);
    // Text that ParseZoom rejects leaves the default zoom, 78.125 %.
    if (const std::optional<Zoom> zoom = ParseZoom(ini.ReadString(kView, "Zoom", "")))
        settings.zoom = *zoom;
    settings.limits.memoryBytes = Megabytes(ini, "MemoryMB", settings.limits.memoryBytes);
    settings.limits.largestRaster =
        Megabytes(ini, "LargestRasterMB", settings.limits.largestRaster);
    settings.pageBudget =
        static_cast<std::size_t>(Megabytes(ini, "HeldPagesMB", settings.pageBudget));
    settings.pageFileCap = Megabytes(ini, "PageFileMB", settings.pageFileCap);
    settings.unpackedCap = Megabytes(ini, "UnpackedMB", settings.unpackedCap);
    return settings;
}

// Works by matching words in the message, so this phrase must stay the same as the render
// process's wording; other messages pass through unchanged.
std::string NameTheLimit(const std::string& why) {
    if (why.find("largest raster allowed") == std::string::npos) return why;
    return why + ", LargestRasterMB in the [Limits] of vellumor.ini";
}

void WriteAntialias(const std::string& fileName, bool antialias) {
    // The folder may not exist before the first write, so it is made first.
    QDir().mkpath(QFileInfo(QFile::decodeName(fileName.c_str())).absolutePath());
    platform::ProfileFile(fileName).WriteBool(kView, "Antialias", antialias);
}

void WriteZoom(const std::string& fileName, const Zoom& zoom) {
    QDir().mkpath(QFileInfo(QFile::decodeName(fileName.c_str())).absolutePath());
    platform::ProfileFile(fileName).WriteString(kView, "Zoom", ZoomText(zoom));
}

}  // namespace vellumor
