#pragma once

#include "base/Json.h"
#include "base/UrlText.h"

#include <QByteArray>

#include <optional>

namespace plivok {

/// A console server: where it is, and the Ed25519 key that every one of its answers is checked against.
struct ReruvuSerwer {
    UrlText url;
    /// 32 bytes when it came from a link; a stored value is taken as it is, and a wrong length simply
    /// makes every answer fail its check.
    QByteArray klucz;

    friend bool operator==(const ReruvuSerwer&, const ReruvuSerwer&) = default;

    /// The stored form: {"url": "…", "klucz": standard padded Base64}, with "/" written "\/" as other
    /// platforms' coders write it.
    [[nodiscard]] QByteArray toJson() const;
    /// Both members are required; nothing when either is missing or the text is not such an object.
    [[nodiscard]] static std::optional<ReruvuSerwer> fromJson(QByteArrayView text);

    static auto json()
    {
        return Json::fields(Json::field("url", &ReruvuSerwer::url),
                            Json::field("klucz", &ReruvuSerwer::klucz, Json::standardBase64));
    }
};

} // namespace plivok
