#pragma once

#include "kit/identity/ParcelFrom.h"
#include "kit/model/ItemKind.h"

#include <QString>

#include <span>

namespace plivok {

/// The words for who sent a parcel and what it holds, in the interface language.
struct ArrivalText {
    /// The bare name: a device's kind word (never translated), a person's or agent's name, a link's signer.
    [[nodiscard]] static QString name(const ParcelFrom& from);
    /// The name as a sender line: a link says that it came by link.
    [[nodiscard]] static QString sender(const ParcelFrom& from);
    /// "5 zdjęć", "2 pliki", "3 rzeczy": one word when every item is of one class.
    [[nodiscard]] static QString count(std::span<const ItemKind> kinds);
    /// One line saying the sender sent the items.
    [[nodiscard]] static QString sent(const ParcelFrom& from, std::span<const ItemKind> kinds);
    /// One line saying the sender is sending them.
    [[nodiscard]] static QString sending(const ParcelFrom& from, std::span<const ItemKind> kinds);
};

} // namespace plivok
