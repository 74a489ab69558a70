#pragma once

#include "kit/identity/AgentEntry.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/KeyBytes.h"

#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace plivok {

struct Person;

/// One recipient the owner can pick: a person, a paired agent or one of the owner's own devices. A person
/// carries every device to try, in order, so that a sending can move on when a mailbox is gone.
struct SendTarget {
    DeviceCard card;
    bool isPerson = false;
    bool isAgent = false;
    /// A person's stays the same whichever of their devices receives.
    QString id;
    std::vector<DeviceCard> routes;

    SendTarget(DeviceCard card, bool isPerson, bool isAgent, std::optional<QString> id = std::nullopt,
               std::vector<DeviceCard> routes = {})
        : card(std::move(card)),
          isPerson(isPerson),
          isAgent(isAgent),
          id(id ? std::move(*id) : this->card.id),
          routes(std::move(routes))
    {
    }

    [[nodiscard]] std::vector<DeviceCard> fallbacks() const
    {
        return routes.size() < 2 ? std::vector<DeviceCard>{}
                                 : std::vector<DeviceCard>(routes.begin() + 1, routes.end());
    }
    [[nodiscard]] bool canReceive() const { return card.canReceive(); }
    [[nodiscard]] bool isPersonOrAgent() const { return isPerson || isAgent; }

    friend bool operator==(const SendTarget&, const SendTarget&) = default;
};

/// The lists of targets, each in the order of its input.
struct SendTargets {
    /// Added people with neither a key change waiting nor a warning.
    [[nodiscard]] static std::vector<SendTarget> people(std::span<const Person> people);
    /// Agents still paired.
    [[nodiscard]] static std::vector<SendTarget> agents(std::span<const AgentEntry> agents);
    /// Each own device once, never this one.
    [[nodiscard]] static std::vector<SendTarget> own(std::span<const DeviceCard> cards,
                                                     const std::optional<Key32>& excluding);
    [[nodiscard]] static std::vector<SendTarget> ownWithoutMacs(std::span<const DeviceCard> cards,
                                                                const std::optional<Key32>& excluding);
    [[nodiscard]] static std::optional<DeviceCard> firstMac(std::span<const DeviceCard> cards);
    [[nodiscard]] static std::optional<SendTarget> find(const std::optional<QString>& id,
                                                        std::span<const SendTarget> targets);
};

/// How a device reaches the owner's Mac: on the local network, through the relay, or not at all.
struct MacRoute {
    enum class Case { relay, local, none };
    Case which = Case::none;
    std::optional<DeviceCard> card;

    /// The local network wins; then the relay, when the card can receive.
    [[nodiscard]] static MacRoute choose(bool local, const std::optional<DeviceCard>& card)
    {
        if (local)
            return {Case::local, std::nullopt};
        if (card && card->canReceive())
            return {Case::relay, card};
        return {Case::none, std::nullopt};
    }

    friend bool operator==(const MacRoute&, const MacRoute&) = default;
};

} // namespace plivok
