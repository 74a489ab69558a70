#include "app/menu/PhoneRequest.h"

#include "app/menu/MenuRequests.h"
#include "app/menu/MoreMenu.h"
#include "app/menu/TagRules.h"

#include <algorithm>

namespace plivok {

PhoneRequest::PhoneRequest(Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {}

PhoneRequest::~PhoneRequest()
{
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
    ticks_.cancel();
    const auto* tag = keeper_ && keeper_->tag() ? &*keeper_->tag() : nullptr;
    if (tag && TagRules::cancellable(tag->phase))
        ticks_ = clock_.every(TagRules::tick(tag->sent, tag->deadline), [this] { measure(); });
    measure();
    emit changed();
}

void PhoneRequest::measure()
{
    const auto* tag = keeper_ && keeper_->tag() ? &*keeper_->tag() : nullptr;
    const double fraction = tag ? TagRules::remaining(*tag, UnixTime::from(clock_.now())) : 0;
    if (fraction == fraction_)
        return;
    fraction_ = fraction;
    emit fractionChanged();
}

bool PhoneRequest::shown() const
{
    return keeper_ && keeper_->tag();
}

QString PhoneRequest::id() const
{
    return shown() ? keeper_->tag()->note.id : QString();
}

QString PhoneRequest::title() const
{
    return shown() ? TagRules::title(*keeper_->tag()) : QString();
}

QString PhoneRequest::phoneName() const
{
    return shown() ? keeper_->tag()->phoneName : QString();
}

int PhoneRequest::phase() const
{
    return int(shown() ? keeper_->tag()->phase : MacLinka::Phase::gone);
}

bool PhoneRequest::cancellable() const
{
    return shown() && TagRules::cancellable(keeper_->tag()->phase);
}

std::vector<DeviceCard> PhoneRequest::phones() const
{
    return keeper_ ? keeper_->askablePhones() : std::vector<DeviceCard>{};
}

void PhoneRequest::ask(const QString& phone, int want)
{
    if (!keeper_ || want < int(AskWant::photo) || want > int(AskWant::text))
        return;
    const auto offered = phones();
    const auto card =
        std::ranges::find_if(offered, [&](const DeviceCard& card) { return MoreMenu::phoneID(card) == phone; });
    if (card != offered.end())
        keeper_->ask(AskWant(want), *card);
}

void PhoneRequest::cancel()
{
    if (cancellable())
        keeper_->cancel();
}

} // namespace plivok
