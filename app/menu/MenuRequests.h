#pragma once

#include "capsules/MacLinka.h"
#include "kit/identity/DeviceCard.h"

#include <functional>
#include <optional>
#include <vector>

namespace plivok {

/// What the menu shows of the open request to a phone and asks of the one who keeps it. Main thread.
class MenuRequests {
public:
    virtual ~MenuRequests() = default;

    [[nodiscard]] virtual const std::optional<MacLinka::Tag>& tag() const = 0;
    /// The phones the menu offers to ask, in the order they were paired; none while this computer
    /// cannot be answered.
    [[nodiscard]] virtual std::vector<DeviceCard> askablePhones() const = 0;
    virtual void ask(AskWant want, const DeviceCard& phone) = 0;
    /// The owner stops waiting for the open request.
    virtual void cancel() = 0;

    /// Called after the tag may have changed.
    std::function<void()> changed;
};

} // namespace plivok
