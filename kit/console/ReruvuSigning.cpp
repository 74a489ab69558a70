/*
 * Builds the exact bytes that requests and answers are signed over, with the encodings they rest
 * on. Both statements hold a nonce, by which an answer's signature can be tied to one request.
 * Signer and verifier must build them identically: a changed label, line order or newline makes
 * the check fail.
 */
#include "kit/console/ReruvuSigning.h"

#include "base/Base64Url.h"
#include "base/Ed25519.h"
#include "base/Random.h"
#include "base/Sha256.h"

#include <chrono>

namespace plivok {

namespace {

constexpr QByteArrayView requestLabel = "reruvu v1 zapytanie";
constexpr QByteArrayView responseLabel = "reruvu v1 odpowiedz";

bool unreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
           || c == '_' || c == '~';
}

QString percentEncoded(const QString& text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    QString out;
    // Works on UTF-8 bytes, not characters: "ó" becomes "%C3%B3", and a space "%20", not "+".
    for (const char c : text.toUtf8()) {
        if (unreserved(c)) {
            out += QLatin1Char(c);
            continue;
        }
        // Where char is signed, bytes from 0x80 up are negative and would index outside the
        // digits.
        const auto byte = static_cast<unsigned char>(c);
        out += QLatin1Char('%');
        out += QLatin1Char(digits[byte >> 4]);
        out += QLatin1Char(digits[byte & 0xF]);
    }
    return out;
}

QByteArrayView asBytes(const Sha256::Digest& digest)
{
    // Only a view: the digest must outlive it. A temporary lasts to the end of the full
    // expression, which is enough for the callers here.
    return {reinterpret_cast<const char*>(digest.data()), qsizetype(digest.size())};
}

} // namespace

QString canonicalQuery(const ReruvuQuery& query)
{
    QString out;
    for (const auto& [name, value] : query) {
        // Empty only before the first pair, since each pair adds at least "=".
        if (!out.isEmpty())
            out += QLatin1Char('&');
        out += percentEncoded(name);
        out += QLatin1Char('=');
        out += percentEncoded(value);
    }
    return out;
}

QString reruvuNonce()
{
    return Base64Url::encode(Random::bytes(18));
}

QString lowerHexDigest(QByteArrayView digest)
{
    return QString::fromLatin1(digest.toByteArray().toHex());
}

QString lowerHexSha256(QByteArrayView bytes)
{
    return lowerHexDigest(asBytes(Sha256::hash(bytes)));
}

RequestStatement requestStatement(QByteArrayView method, const QString& path, const ReruvuQuery& query,
                                  QByteArrayView body, WallTime now, QString nonce, const QString& identity)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    // Before 1970 the line would need a sign, which the server does not read; the clock is then wrong anyway.
    const QString time = QString::number(seconds < 0 ? 0 : seconds);
    const QByteArrayView signedBody = method == "GET" ? QByteArrayView() : body;
    QByteArray bytes;
    bytes += requestLabel;
    bytes += '\n';
    bytes += method;
    bytes += '\n';
    bytes += path.toUtf8();
    bytes += '\n';
    bytes += canonicalQuery(query).toUtf8();
    bytes += '\n';
    bytes += lowerHexSha256(signedBody).toLatin1();
    bytes += '\n';
    bytes += time.toLatin1();
    bytes += '\n';
    bytes += nonce.toUtf8();
    bytes += '\n';
    bytes += identity.toUtf8();
    // The time and nonce returned are the very texts signed; reading the clock again for a header
    // could give another second.
    return {std::move(bytes), time, std::move(nonce)};
}

QByteArray responseStatement(const QString& nonce, int status, QByteArrayView body)
{
    QByteArray bytes;
    bytes += responseLabel;
    bytes += '\n';
    bytes += nonce.toUtf8();
    bytes += '\n';
    bytes += QByteArray::number(status);
    bytes += '\n';
    bytes += lowerHexSha256(body).toLatin1();
    return bytes;
}

bool serverSignatureValid(QByteArrayView key, QByteArrayView signature, QByteArrayView statement)
{
    return Ed25519::verify(key, statement, signature);
}

std::optional<QByteArray> decodeServerSignature(QByteArrayView text)
{
    return Base64Url::decodeLenient(QString::fromLatin1(text));
}

QString reruvuKeyId(QByteArrayView publicKey)
{
    // Eight bytes give 16 characters.
    return QString::fromLatin1(asBytes(Sha256::hash(publicKey)).first(8).toByteArray().toHex().toUpper());
}

QString reruvuKeyIdDisplay(const QString& keyId)
{
    if (keyId.size() < 8)
        return keyId;
    // "A1B2C3D4E5F60718" shows as "A1B2 C3D4"; the rest is left out, so this form is for reading,
    // not for comparing ids.
    return keyId.left(4) + QLatin1Char(' ') + keyId.mid(4, 4);
}

} // namespace plivok
