#pragma once

#include "app/send/Outgoing.h"
#include "kit/parcels/SendTarget.h"
#include "kit/parcels/SentParcel.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <utility>
#include <vector>

namespace plivok {

/// One sending of the draft to one recipient, from the hand-over until it is received or fails. Kept
/// in memory only; told apart by `id`, never by its content.
struct Shipment {
    struct Phase {
        enum class Case { failed, encrypting, sending, onTheWay, received };
        Case which = Case::encrypting;
        /// Only a failure may carry the words the owner sees under it.
        std::optional<QString> failure;

        [[nodiscard]] static Phase failed(std::optional<QString> why = std::nullopt)
        {
            return {Case::failed, std::move(why)};
        }
        [[nodiscard]] static Phase of(Case which) { return {which, std::nullopt}; }
        /// Still going: encrypting, sending or on the way.
        [[nodiscard]] bool active() const
        {
            return which == Case::encrypting || which == Case::sending || which == Case::onTheWay;
        }
        [[nodiscard]] bool settled() const { return !active(); }
        friend bool operator==(const Phase&, const Phase&) = default;
    };

    QUuid id = QUuid::createUuid();
    /// The draft as it was sent.
    std::vector<Outgoing> files;
    SendTarget target;
    /// Set once the relay took the parcel.
    std::optional<SentParcel> parcel;
    Phase phase;

    /// The relay is worth asking about it.
    [[nodiscard]] bool watched() const { return parcel && phase.active(); }
};

} // namespace plivok
