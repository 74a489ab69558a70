/*
 * Offers the phones that can be asked and passes a request, or its cancelling, on to the linka
 * object, whose tag changes come back through the changed hook.
 */
#include "app/menu/LinkaRequests.h"

#include "app/hub/Postbox.h"
#include "app/hub/Station.h"

namespace plivok {

LinkaRequests::LinkaRequests(MacLinka& linka, Phones phones) : linka_(linka), phones_(std::move(phones))
{
    tagChanges_ = QObject::connect(&linka, &MacLinka::tagChanged, [this] {
        if (changed)
            changed();
    });
}

LinkaRequests::~LinkaRequests()
{
    // The connected lambda holds this and has no context object, so Qt would go on calling it
    // after destruction.
    QObject::disconnect(tagChanges_);
}

std::vector<DeviceCard> LinkaRequests::askable(bool canSend, const std::optional<DeviceCard>& own,
                                               const std::vector<DeviceCard>& paired)
{
    if (!canSend || !own || !own->canReceive())
        return {};
    return MacLinka::askablePhones(paired);
}

LinkaRequests::Phones LinkaRequests::phonesOf(Station& station, Postbox* postbox)
{
    // The state is read anew at each call, so the list follows pairing changes; station and
    // postbox must outlive the returned function.
    return [&station, postbox] {
        if (!postbox)
            return std::vector<DeviceCard>{};
        return askable(postbox->sender() != nullptr, postbox->deviceCard(), station.confirmedCards());
    };
}

std::vector<DeviceCard> LinkaRequests::askablePhones() const
{
    return phones_ ? phones_() : std::vector<DeviceCard>{};
}

void LinkaRequests::ask(AskWant want, const DeviceCard& phone)
{
    linka_.ask(want, phone);
}

void LinkaRequests::cancel()
{
    linka_.settle(MacLinka::Phase::gone);
}

} // namespace plivok
