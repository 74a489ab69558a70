/*
 * Turns a password into a 32-byte key and a record for checking it. key() normalises the text,
 * stretches it with the salt and round count, then derives the result under this file's label;
 * setting() hashes that key, so the record carries a digest instead of the key.
 */
#include "kit/shares/SharePassword.h"

#include "base/CryptoError.h"
#include "base/Hkdf.h"
#include "base/Pbkdf2.h"
#include "base/Random.h"
#include "base/Sha256.h"

#include <limits>

namespace plivok {

namespace {

constexpr QByteArrayView label = "pliv v1 password";

bool isBlank(QChar c)
{
    // Unicode's white space and line breaks, the ones a password field may leave at its ends.
    switch (c.unicode()) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        // Covers the plain and no-break spaces; tabs and line feeds are control characters in
        // Unicode, hence the list above.
        return c.category() == QChar::Separator_Space;
    }
}

} // namespace

QString SharePassword::normalize(const QString& password)
{
    qsizetype start = 0, end = password.size();
    while (start < end && isBlank(password[start]))
        ++start;
    // For all-blank input start has already reached end, so this loop does nothing and the result
    // is empty.
    while (end > start && isBlank(password[end - 1]))
        --end;
    return password.mid(start, end - start).normalized(QString::NormalizationForm_C);
}

QByteArray SharePassword::newSalt()
{
    return Random::bytes(saltSize);
}

SecretBytes SharePassword::key(const QString& password, const QByteArray& salt, std::int64_t rounds)
{
    // Checked before the narrowing cast below, which would turn 4,294,967,297 rounds into 1.
    if (rounds < 1 || rounds > std::int64_t(std::numeric_limits<std::uint32_t>::max()))
        throw CryptoError(CryptoError::Kind::badInput);
    const QByteArray utf8 = normalize(password).toUtf8();
    // SecretBytes wipes the slow key when it goes.
    const SecretBytes slow = Pbkdf2::sha256(utf8, salt, std::uint32_t(rounds), 32);
    return Hkdf::derive(slow.view(), {}, label, 32);
}

SharePassword::Setting SharePassword::setting(const QString& password, const QByteArray& salt)
{
    const SecretBytes derived = key(password, salt, iterations);
    const auto digest = Sha256::hash(derived.view());
    return {salt, iterations, QByteArray(reinterpret_cast<const char*>(digest.data()), qsizetype(digest.size()))};
}

} // namespace plivok
