#include "common/widgets/byte_text.h"

#include "common/core/win1252.h"

namespace common {

QString TextOfBytes(const std::string& bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t c = 0;
        std::size_t n = DecodeUtf8(bytes, i, c);
        if (n == 0) {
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

}  // namespace common
