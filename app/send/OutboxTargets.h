#pragma once

#include "app/send/OutboxPostbox.h"
#include "kit/parcels/SendTarget.h"
#include "kit/people/PersonLabel.h"

#include <optional>
#include <vector>

namespace plivok {

/// The recipients the Outbox offers: the owner's other devices, the people and the coding agents, each
/// read afresh from the relay side. Main thread.
class OutboxTargets {
public:
    OutboxTargets(OutboxPostbox& postbox, Clock& clock) : postbox_(postbox), clock_(clock) {}

    /// Each own device once, never this computer.
    [[nodiscard]] std::vector<SendTarget> own() const;
    [[nodiscard]] std::vector<SendTarget> people() const;
    /// Agents still paired whose mailbox is not known to be gone.
    [[nodiscard]] std::vector<SendTarget> agents() const;

    /// How a person is shown: from the contact list, else from the proof on the card alone.
    [[nodiscard]] std::optional<PersonLabel> personLabel(const SendTarget& target) const;
    /// A contact who is not yet among the people that can be sent to.
    [[nodiscard]] bool isWaiting(const SendTarget& target) const;
    /// The target as it stands now: the same key and kind found among the current targets, else as it was.
    [[nodiscard]] SendTarget current(const SendTarget& target) const;

private:
    [[nodiscard]] std::optional<Person> contact(const SendTarget& target, const std::vector<Person>& people) const;

    OutboxPostbox& postbox_;
    Clock& clock_;
};

} // namespace plivok
