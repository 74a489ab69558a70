/*
 * Converts between bytes and hex for the crypto tests; output is lowercase, so expected strings
 * must be too.
 */
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <string>

namespace plivok::test {

inline QByteArray unhex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

inline std::string hexOf(QByteArrayView bytes)
{
    return bytes.toByteArray().toHex().toStdString();
}

} // namespace plivok::test
