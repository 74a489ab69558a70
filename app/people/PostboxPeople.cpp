#include "app/people/PostboxPeople.h"

namespace plivok {

PostboxPeople::PostboxPeople(Postbox& postbox, OwnCards ownCards) : postbox_(postbox), ownCards_(std::move(ownCards)) {}

Task<bool> PostboxPeople::keychainReady()
{
    // Until the keychain has answered, the people list is still being read: a card taken now would go
    // into a list the screens show empty.
    co_return co_await postbox_.keychainAnswer();
}

People PostboxPeople::people() const
{
    return postbox_.store().people();
}

void PostboxPeople::updatePeople(const std::function<void(People&)>& change)
{
    postbox_.store().change(change);
}

std::optional<DeviceCard> PostboxPeople::deviceCard() const
{
    return postbox_.deviceCard();
}

std::vector<DeviceCard> PostboxPeople::ownCards() const
{
    return ownCards_ ? ownCards_() : std::vector<DeviceCard>{};
}

std::optional<BoxKeys> PostboxPeople::keys() const
{
    return postbox_.keys();
}

std::optional<UrlText> PostboxPeople::server() const
{
    // The stored account's server also while the relay refuses its token: withdrawals still go there.
    const auto& account = postbox_.account();
    return account ? std::optional(account->server) : std::nullopt;
}

CardSender* PostboxPeople::cardSender() const
{
    return postbox_.sender();
}

void PostboxPeople::cardSent(const SentParcel& parcel)
{
    postbox_.settleUpload(parcel.share);
}

std::optional<Key32> PostboxPeople::personKey() const
{
    const auto& identity = postbox_.person().identity();
    return identity ? std::optional(identity->publicKey()) : std::nullopt;
}

DeviceCard PostboxPeople::signedCard(const DeviceCard& card, bool fresh) const
{
    // A fresh statement is the short proof, signed now; otherwise the owner's signed card goes along.
    return postbox_.person().who(card, fresh);
}

std::vector<QByteArray> PostboxPeople::trustedKeys() const
{
    return postbox_.trustedNameKeys();
}

} // namespace plivok
