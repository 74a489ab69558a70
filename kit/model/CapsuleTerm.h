#pragma once

#include "base/Json.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace plivok {

/// The term that travels with every item of a capsule: which capsule it belongs to, when the capsule
/// lands, and the item's place in it. Both instants are seconds since 1970 in every message, whatever
/// date form the message around them uses, so they are kept as plain numbers.
struct CapsuleTerm {
    static constexpr std::int64_t maxCount = 1000;
    /// The longest JSON form a carrier takes.
    static constexpr qsizetype maxBytes = 4096;

    QString capsule;
    /// When the capsule lands; absent: no fixed time.
    std::optional<double> at;
    /// The capsule lands when the owner next comes back to the Mac.
    bool sit = false;
    std::int64_t index = 0;
    std::int64_t count = 1;
    /// Set by the phone and carried unchanged; nothing on the Mac times anything by it.
    std::optional<double> since;

    /// Applies no check, so a term made here may encode to JSON that decoding refuses.
    [[nodiscard]] static CapsuleTerm make(QString capsule, std::optional<UnixTime> at, bool sit, std::int64_t index,
                                          std::int64_t count, std::optional<UnixTime> since = std::nullopt);

    [[nodiscard]] std::optional<UnixTime> atDate() const;
    [[nodiscard]] std::optional<UnixTime> sinceDate() const;

    /// A fresh random id: 32 lower-case hexadecimal characters.
    [[nodiscard]] static QString newID();
    /// 1 to 64 characters, each an ASCII letter, digit, "-" or "_". Applied before an id names anything on disk.
    [[nodiscard]] static bool isValidID(QStringView id);

    static auto json()
    {
        return Json::fields(Json::field("capsule", &CapsuleTerm::capsule), Json::field("at", &CapsuleTerm::at),
                            Json::field("sit", &CapsuleTerm::sit).orDefault(false),
                            Json::field("index", &CapsuleTerm::index).orDefault(0),
                            Json::field("count", &CapsuleTerm::count).orDefault(1),
                            Json::field("since", &CapsuleTerm::since));
    }
    /// One refusal for every broken rule, so the message does not say which.
    [[nodiscard]] std::optional<Json::Refusal> jsonRefusal() const;

    friend bool operator==(const CapsuleTerm&, const CapsuleTerm&) = default;
};

} // namespace plivok
