#pragma once

#include "base/Clock.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace plivok {

/// The query of a console request, in the order it is sent: the order is part of what is signed.
using ReruvuQuery = std::vector<std::pair<QString, QString>>;

/// The query as it goes after "?" and into the signed statement: every byte outside RFC 3986's
/// unreserved set percent-encoded in upper case, pairs kept in the order given. No pairs: empty.
[[nodiscard]] QString canonicalQuery(const ReruvuQuery& query);

/// 18 random bytes as 24 characters of base64url: a new one for every request.
[[nodiscard]] QString reruvuNonce();

/// A digest as lowercase hexadecimal, two characters a byte.
[[nodiscard]] QString lowerHexDigest(QByteArrayView digest);

/// The SHA-256 of `bytes` as lowercase hexadecimal.
[[nodiscard]] QString lowerHexSha256(QByteArrayView bytes);

/// What one request signs, with the parts that also travel in its headers.
struct RequestStatement {
    QByteArray bytes;
    QString time;
    QString nonce;
};

/// The eight lines that a request's signature covers. A GET covers the empty body whatever `body` holds.
/// `identity` is the operator key's id at login, the session token afterwards.
[[nodiscard]] RequestStatement requestStatement(QByteArrayView method, const QString& path, const ReruvuQuery& query,
                                                QByteArrayView body, WallTime now, QString nonce,
                                                const QString& identity);

/// The four lines that the server signs for each answer, whatever its status.
[[nodiscard]] QByteArray responseStatement(const QString& nonce, int status, QByteArrayView body);

/// True only when `key` is a well-formed 32-byte Ed25519 key and the signature verifies. Never throws.
[[nodiscard]] bool serverSignatureValid(QByteArrayView key, QByteArrayView signature, QByteArrayView statement);

/// The server's answer signature as it arrives in a header: base64url or standard Base64, padded or not.
/// Nothing when it does not decode.
[[nodiscard]] std::optional<QByteArray> decodeServerSignature(QByteArrayView text);

/// The id by which the server and the window name a public key: the first 8 bytes of its SHA-256 in
/// upper-case hexadecimal.
[[nodiscard]] QString reruvuKeyId(QByteArrayView publicKey);

/// The first eight characters of an id as two groups of four; a shorter id unchanged.
[[nodiscard]] QString reruvuKeyIdDisplay(const QString& keyId);

} // namespace plivok
