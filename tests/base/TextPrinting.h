/*
 * Gives GoogleTest a readable form of QString and QStringList, through PrintTo for compared values
 * and operator<< for text streamed into a message; both end in the same escaping.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>
#include <ostream>

// Readable texts in failure messages, with characters that do not show written as code points.
inline std::ostream& operator<<(std::ostream& out, const QString& text)
{
    out << '"';
    // Goes by whole code points, so an emoji held as a surrogate pair is not split.
    for (const char32_t scalar : text.toUcs4()) {
        if (scalar < 0x20 || scalar == 0x7F || (scalar >= 0x80 && scalar < 0xA0) || scalar == 0xA0
            || (scalar >= 0x2000 && scalar <= 0x200F) || (scalar >= 0x2028 && scalar <= 0x202F)
            || (scalar >= 0x205F && scalar <= 0x206F) || scalar == 0xFEFF) {
            // The escaped ranges end at U+FEFF, so at most 8 characters and a NUL are written.
            char code[16];
            std::snprintf(code, sizeof code, "<U+%04X>", unsigned(scalar));
            out << code;
        } else {
            out << QString::fromUcs4(&scalar, 1).toStdString();
        }
    }
    return out << '"';
}

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << text;
}

inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '[';
    for (qsizetype i = 0; i < list.size(); ++i)
        *out << (i ? ", " : "") << list[i];
    *out << ']';
}
