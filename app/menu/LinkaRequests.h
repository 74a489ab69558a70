#pragma once

#include "app/menu/MenuRequests.h"

#include <QMetaObject>

#include <functional>

namespace plivok {

class Postbox;
class Station;

/// The menu's requests to a phone, kept by the request keeper.
class LinkaRequests final : public MenuRequests {
public:
    using Phones = std::function<std::vector<DeviceCard>()>;

    /// `phones` gives the phones to offer whenever the menu asks.
    LinkaRequests(MacLinka& linka, Phones phones);
    ~LinkaRequests() override;
    LinkaRequests(const LinkaRequests&) = delete;
    LinkaRequests& operator=(const LinkaRequests&) = delete;

    [[nodiscard]] const std::optional<MacLinka::Tag>& tag() const override { return linka_.tag(); }
    [[nodiscard]] std::vector<DeviceCard> askablePhones() const override;
    void ask(AskWant want, const DeviceCard& phone) override;
    void cancel() override;

    /// The phones to offer: none without a parcel sender or without an own card that can be answered.
    [[nodiscard]] static std::vector<DeviceCard> askable(bool canSend, const std::optional<DeviceCard>& own,
                                                         const std::vector<DeviceCard>& paired);
    /// The confirmed paired phones that askable() keeps, while the Postbox can send and this computer's
    /// card names its mailbox. Without a Postbox none. Both outlive what is given.
    [[nodiscard]] static Phones phonesOf(Station& station, Postbox* postbox);

private:
    MacLinka& linka_;
    Phones phones_;
    QMetaObject::Connection tagChanges_;
};

} // namespace plivok
