/*
 * Turns a shell folder number into a path in two steps: a fixed switch picks one of Qt's standard
 * locations, then QStandardPaths gives that location's folder for this user.
 */
#include "platform/special_folder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace platform {

namespace {

// Leaves `location` unset when it returns false, so the result must be tested before `location` is
// read.
bool LocationOf(int csidl, QStandardPaths::StandardLocation& location) {
    switch (csidl) {
        case 0x0000:  // the desktop
        case 0x0010:  // the desktop directory
            location = QStandardPaths::DesktopLocation;
            return true;
        case 0x0005:  // the user's documents
            location = QStandardPaths::DocumentsLocation;
            return true;
        case 0x000D:  // music
            location = QStandardPaths::MusicLocation;
            return true;
        case 0x000E:  // videos
            location = QStandardPaths::MoviesLocation;
            return true;
        case 0x0027:  // pictures
            location = QStandardPaths::PicturesLocation;
            return true;
        default:
            return false;
    }
}

}  // namespace

// The root "/" keeps its slash, as the trimming loop stops at one character.
std::string SpecialFolderPath(int csidl) {
    QStandardPaths::StandardLocation location;
    if (!LocationOf(csidl, location)) return {};
    QString path = QStandardPaths::writableLocation(location);
    if (path.isEmpty()) return {};
    // Only number 5 is created; the other folders are returned whether or not they exist.
    if (csidl == 0x0005 && !QDir(path).exists()) QDir().mkpath(path);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    return QFile::encodeName(path).toStdString();
}

std::string DocumentsFolder() {
    return SpecialFolderPath(0x0005);
}

}  // namespace platform
