#pragma once

#include "base/Clock.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace plivok {

/// Which shares were already handed over, so that one offered again is not placed twice. Keeps short
/// hashes of the share ids, not the ids, and forgets by count and age. Oldest first.
struct DeliveredShares {
    static constexpr std::size_t hardLimit = 5000;
    /// The newest this many never go for their age.
    static constexpr std::size_t limit = 500;
    static constexpr std::int64_t keepSeconds = 1'209'600;

    std::vector<QString> hashes;
    /// Whole seconds since 1970, one per hash.
    std::vector<std::int64_t> times;

    /// SHA-256 of the id's UTF-8, its first 16 bytes in base64url: 22 characters.
    [[nodiscard]] static QString hash(QStringView share);
    [[nodiscard]] bool contains(QStringView share) const;
    /// A share already held keeps its first time.
    void insert(QStringView share, WallTime now);
    [[nodiscard]] std::size_t count() const { return hashes.size(); }

    [[nodiscard]] QByteArray encode() const;
    /// Throws JsonError. Times that do not pair with the hashes are replaced by `now`, so nothing
    /// expires early.
    [[nodiscard]] static DeliveredShares decode(QByteArrayView json, WallTime now);

    friend bool operator==(const DeliveredShares&, const DeliveredShares&) = default;
};

} // namespace plivok
