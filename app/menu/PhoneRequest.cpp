/*
 * Republishes the keeper's current tag as properties and passes the owner's requests back to the
 * keeper. The keeper's callback runs follow(), which sets up the timer again and announces
 * everything; between those calls the timer runs measure() alone, which moves just the fraction.
 * The other getters read the tag afresh, so the fraction is the one value cached here.
 */
#include "app/menu/PhoneRequest.h"

#include "app/menu/MenuRequests.h"
#include "app/menu/MoreMenu.h"
#include "app/menu/TagRules.h"

#include <algorithm>

namespace plivok {

PhoneRequest::PhoneRequest(Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {}

PhoneRequest::~PhoneRequest()
{
    // The callback captures this object, so it must be off the keeper before the object goes.
    setKeeper(nullptr);
}

void PhoneRequest::setKeeper(MenuRequests* keeper)
{
    if (keeper_)
        keeper_->changed = nullptr;
    keeper_ = keeper;
    if (keeper_)
        keeper_->changed = [this] { follow(); };
    follow();
}

void PhoneRequest::follow()
{
    // Stopped first, so a tag that has gone or can no longer be cancelled leaves no timer running.
    ticks_.cancel();
    const auto* tag = this->tag();
    if (tag && TagRules::cancellable(tag->phase))
        ticks_ = clock_.every(TagRules::tick(tag->sent, tag->deadline), [this] { measure(); });
    // Measured before the signal, so whoever reacts to changed() already reads the new fraction.
    measure();
    emit changed();
}

void PhoneRequest::measure()
{
    const auto* tag = this->tag();
    const double fraction = tag ? TagRules::remaining(*tag, UnixTime::from(clock_.now())) : 0;
    if (fraction == fraction_)
        return;
    fraction_ = fraction;
    emit fractionChanged();
}

const MacLinka::Tag* PhoneRequest::tag() const
{
    if (!keeper_)
        return nullptr;
    const auto& tag = keeper_->tag();
    // Points into the keeper's own optional, so it is fetched for each use and never stored.
    return tag ? &*tag : nullptr;
}

bool PhoneRequest::shown() const
{
    return tag() != nullptr;
}

QString PhoneRequest::id() const
{
    const auto* tag = this->tag();
    return tag ? tag->note.id : QString();
}

QString PhoneRequest::title() const
{
    const auto* tag = this->tag();
    return tag ? TagRules::title(*tag) : QString();
}

QString PhoneRequest::phoneName() const
{
    const auto* tag = this->tag();
    return tag ? tag->phoneName : QString();
}

int PhoneRequest::phase() const
{
    const auto* tag = this->tag();
    return int(tag ? tag->phase : MacLinka::Phase::gone);
}

bool PhoneRequest::cancellable() const
{
    const auto* tag = this->tag();
    return tag && TagRules::cancellable(tag->phase);
}

std::vector<DeviceCard> PhoneRequest::phones() const
{
    return keeper_ ? keeper_->askablePhones() : std::vector<DeviceCard>{};
}

void PhoneRequest::ask(const QString& phone, int want)
{
    if (!keeper_ || want < int(AskWant::photo) || want > int(AskWant::text))
        return;
    // A local copy, which keeps the found card valid during the call to the keeper.
    const auto offered = phones();
    const auto card =
        std::ranges::find_if(offered, [&](const DeviceCard& card) { return MoreMenu::phoneID(card) == phone; });
    if (card != offered.end())
        keeper_->ask(AskWant(want), *card);
}

void PhoneRequest::cancel()
{
    // True only with a tag, hence with a keeper, so the pointer needs no check of its own.
    if (cancellable())
        keeper_->cancel();
}

} // namespace plivok
