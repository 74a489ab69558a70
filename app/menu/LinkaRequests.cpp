#include "app/menu/LinkaRequests.h"

#include "app/hub/Postbox.h"
#include "app/hub/Station.h"

namespace plivok {

LinkaRequests::LinkaRequests(MacLinka& linka, Station& station, Postbox* postbox)
    : linka_(linka), station_(station), postbox_(postbox)
{
    tagChanges_ = QObject::connect(&linka, &MacLinka::tagChanged, [this] {
        if (changed)
            changed();
    });
}

LinkaRequests::~LinkaRequests()
{
    QObject::disconnect(tagChanges_);
}

std::vector<DeviceCard> LinkaRequests::askable(bool canSend, const std::optional<DeviceCard>& own,
                                               const std::vector<DeviceCard>& paired)
{
    if (!canSend || !own || !own->canReceive())
        return {};
    return MacLinka::askablePhones(paired);
}

std::vector<DeviceCard> LinkaRequests::askablePhones() const
{
    if (!postbox_)
        return {};
    return askable(postbox_->sender() != nullptr, postbox_->deviceCard(), station_.confirmedCards());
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
