#pragma once

#include "app/menu/MenuRequests.h"
#include "base/Clock.h"

#include <QVariantMap>

namespace plivok::screens {

/// A request to a phone filled from a scene's state, for the screenshots: {tag: the phase's name,
/// tagWant, tagElapsed (seconds since it was asked), tagPhone, phones: the names of the phones the
/// menu offers}.
class RequestSample final : public MenuRequests {
public:
    RequestSample(const QVariantMap& state, const Clock& clock);

    [[nodiscard]] const std::optional<MacLinka::Tag>& tag() const override { return tag_; }
    [[nodiscard]] std::vector<DeviceCard> askablePhones() const override { return phones_; }
    void ask(AskWant, const DeviceCard&) override {}
    void cancel() override {}

private:
    std::optional<MacLinka::Tag> tag_;
    std::vector<DeviceCard> phones_;
};

} // namespace plivok::screens
