#pragma once

#include "app/menu/MenuRequests.h"

#include <QMetaObject>

namespace plivok {

class Postbox;
class Station;

/// The menu's requests to a phone, kept by the Station's request keeper: its phones are the confirmed
/// paired ones, and only while the Postbox can send parcels and this computer's card can be answered.
class LinkaRequests final : public MenuRequests {
public:
    /// Without a Postbox no phone can be asked.
    LinkaRequests(MacLinka& linka, Station& station, Postbox* postbox = nullptr);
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

private:
    MacLinka& linka_;
    Station& station_;
    Postbox* postbox_;
    QMetaObject::Connection tagChanges_;
};

} // namespace plivok
