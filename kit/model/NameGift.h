#pragma once

#include "base/Json.h"

#include <QByteArray>
#include <QString>

namespace plivok {

/// An @name handed from the phone to the Mac, with the name directory's proof for it.
struct NameGift {
    static constexpr qsizetype proofSize = 72;

    QString handle;
    /// Exactly proofSize bytes; anything else does not decode.
    QByteArray proof;

    static auto json()
    {
        return Json::fields(Json::field("handle", &NameGift::handle),
                            Json::field("proof", &NameGift::proof, Json::base64url(proofSize)));
    }

    friend bool operator==(const NameGift&, const NameGift&) = default;
};

} // namespace plivok
