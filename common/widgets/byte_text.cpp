/*
 * Converts between the bytes of names and the text shown for them. Going to text, each position is
 * tried as UTF-8 first and read as a single Windows-1252 byte when that fails; going back always
 * writes UTF-8, so only valid UTF-8 survives the round trip. Paths in which bytes were already
 * lost are restored by searching the folders on disk.
 */
#include "common/widgets/byte_text.h"

#include "common/core/win1252.h"

#include <QFile>
#include <QStringList>

#include <dirent.h>

#include <memory>

namespace common {

QString TextOfBytes(const std::string& bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t c = 0;
        std::size_t n = DecodeUtf8(bytes, i, c);
        if (n == 0) {
            // A lone E4, for instance, is no UTF-8 and becomes ä; decoding resumes at the very
            // next byte.
            c = Win1252ToChar(static_cast<unsigned char>(bytes[i]));
            n = 1;
        }
        text += QString::fromUcs4(&c, 1);
        i += n;
    }
    return text;
}

std::string BytesOfText(const QString& text) {
    return text.toUtf8().toStdString();
}

bool ShownAsIs(const std::string& bytes) {
    char32_t c = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = DecodeUtf8(bytes, i, c);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string BytesOfDialogPath(const QString& path) {
    if (!path.contains(QChar::ReplacementCharacter)) return BytesOfText(path);
    const QStringList parts = path.split('/');
    std::string bytes;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) bytes += '/';
        const QString& part = parts[i];
        if (!part.contains(QChar::ReplacementCharacter)) {
            bytes += BytesOfText(part);
            continue;
        }
        // `bytes` ends in '/' here, which is cut off; a lone "/" stays the root.
        const std::string folder = bytes.size() > 1 ? bytes.substr(0, bytes.size() - 1) : "/";
        std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(i == 0 ? "." : folder.c_str()),
                                                ::closedir);
        if (!dir) return {};
        std::string found;
        int matches = 0;
        while (const dirent* e = ::readdir(dir.get())) {
            if (QFile::decodeName(e->d_name) != part) continue;
            found = e->d_name;
            ++matches;
        }
        if (matches != 1) return {};
        bytes += found;
    }
    return bytes;
}

}  // namespace common
