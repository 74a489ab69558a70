#pragma once

#include <QByteArrayView>
#include <QString>

namespace plivok {

/// Four characters shown beside a person, so that two people of the same name can be told apart at a
/// glance: the top 20 bits of a labelled digest of the key, in Crockford's base32.
class KeyMark {
public:
    static constexpr char alphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

    [[nodiscard]] static QString text(QByteArrayView key);
};

} // namespace plivok
