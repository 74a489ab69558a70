/*
 * Passes every question and request of the send screen straight to the Outbox, and turns six of
 * its signals into the single `changed` callback. No value is kept here, so an answer is as fresh
 * as the Outbox itself and a listener has to read again after each call.
 */
#include "app/menu/SendSource.h"

#include "app/send/Outbox.h"

namespace plivok {

OutboxSource::OutboxSource(Outbox& outbox) : outbox_(outbox)
{
    // One loop can connect all six because the signals share a signature: the braced list needs a
    // single type, so a signal with other arguments would need a `connect` of its own. With `this`
    // as context the connections end with this object.
    for (auto signal : {&Outbox::draftChanged, &Outbox::preparingChanged, &Outbox::packingChanged,
                        &Outbox::packProgressChanged, &Outbox::noticeChanged, &Outbox::shipmentsChanged})
        connect(&outbox_, signal, this, [this] {
            // Signals may come before a listener is set, and calling an empty `std::function`
            // throws.
            if (changed)
                changed();
        });
}

const std::vector<Outgoing>& OutboxSource::draft() const
{
    return outbox_.draft();
}

bool OutboxSource::preparing() const
{
    return outbox_.preparing();
}

bool OutboxSource::packing() const
{
    return outbox_.packing();
}

double OutboxSource::packProgress() const
{
    return outbox_.packProgress();
}

std::optional<QString> OutboxSource::notice() const
{
    return outbox_.notice();
}

const std::vector<Shipment>& OutboxSource::shipments() const
{
    return outbox_.shipments();
}

std::vector<SendTarget> OutboxSource::ownTargets() const
{
    return outbox_.ownTargets();
}

std::vector<SendTarget> OutboxSource::peopleTargets() const
{
    return outbox_.peopleTargets();
}

std::vector<SendTarget> OutboxSource::agentTargets() const
{
    return outbox_.agentTargets();
}

std::optional<PersonLabel> OutboxSource::personLabel(const SendTarget& target) const
{
    return outbox_.personLabel(target);
}

QString OutboxSource::phaseText(const Shipment& shipment) const
{
    return outbox_.phaseText(shipment);
}

void OutboxSource::send(const SendTarget& to)
{
    outbox_.send(to);
}

void OutboxSource::retry(const Shipment& shipment)
{
    outbox_.retry(shipment);
}

void OutboxSource::remove(const Shipment& shipment)
{
    outbox_.remove(shipment);
}

bool OutboxSource::take(const Pasteboard& board)
{
    return outbox_.take(board);
}

bool OutboxSource::take(std::vector<std::filesystem::path> files)
{
    return outbox_.take(std::move(files));
}

void OutboxSource::discard()
{
    outbox_.discard();
}

} // namespace plivok
