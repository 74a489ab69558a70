#pragma once

#include "app/hub/Postbox.h"
#include "app/hub/StationPorts.h"
#include "app/shell/PostboxPeople.h"
#include "base/Clock.h"
#include "base/Task.h"
#include "kit/exchange/PeopleExchange.h"

#include <QObject>

namespace plivok {

class HttpClient;
class SecretStore;

/// The card exchange of a running Plivok: the exchange model over the Postbox, answering the cards
/// that come by parcel, keeping the people's posts and the @name's mailbox current when the mailbox is
/// ready, and taking the posts of people removed elsewhere off the relay. The Station reaches it for
/// card links. Making it starts nothing. Main thread.
class StationCardExchange final : public CardExchangeSide {
public:
    struct Parts {
        Postbox& postbox;
        /// The store of this computer's own secrets, in the shared key group.
        SecretStore& secrets;
        HttpClient& http;
        Clock& clock;
        /// The cards of the owner's paired devices.
        PostboxPeople::OwnCards ownCards;
    };

    /// Everything in `parts` must outlive this. Takes over the Postbox's card, mailbox and removal hooks.
    explicit StationCardExchange(Parts parts);
    /// Gives the Postbox's hooks back empty.
    ~StationCardExchange() override;
    StationCardExchange(const StationCardExchange&) = delete;
    StationCardExchange& operator=(const StationCardExchange&) = delete;

    [[nodiscard]] PeopleExchange& core() { return core_; }
    [[nodiscard]] PeopleExchangeHost& host() { return host_; }

    /// Said where this computer cannot send cards.
    [[nodiscard]] static QString noAccount();

    [[nodiscard]] std::optional<QString> problemWith(const DeviceCard& card) const override;
    void setMessage(QString message) override;
    Task<void> addCard(DeviceCard card) override;

private:
    /// Runs on the next turn of the event loop, so that the Postbox has finished the change it is
    /// telling of before the exchange reads it.
    void later(std::function<Task<void>()> make);

    Postbox& postbox_;
    PostboxPeople host_;
    PeopleExchange core_;
    QObject context_;
    Scope scope_;
};

} // namespace plivok
