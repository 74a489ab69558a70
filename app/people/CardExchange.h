#pragma once

#include "app/hub/Postbox.h"
#include "app/hub/StationPorts.h"
#include "app/people/FindState.h"
#include "app/people/PeopleSource.h"
#include "app/people/PostboxPeople.h"
#include "base/Clock.h"
#include "base/Task.h"
#include "base/UrlText.h"
#include "kit/exchange/Nearby.h"
#include "kit/exchange/PeopleExchange.h"

#include <QImage>
#include <QObject>

#include <functional>
#include <optional>

namespace plivok {

class HttpClient;
class SecretStore;

/// The card exchange of a running Plivok: the exchange model over the Postbox, the cards met nearby
/// and the search by @name. It answers the cards that come by parcel, keeps the people's posts and the
/// @name's mailbox current when the mailbox is ready, and takes the posts of people removed elsewhere
/// off the relay. Making it starts nothing: advertising and the invitation start when the people
/// screen asks. Main thread.
class CardExchange final : public CardExchangeSide, public PeopleSource {
public:
    /// The desktop's clipboard as the people screen uses it.
    struct Pasteboard {
        std::function<std::optional<QString>()> text;
        /// Replaces whatever the clipboard holds.
        std::function<void(const QString&)> setText;
        std::function<void(const QImage&)> setImage;
    };

    struct Parts {
        Postbox& postbox;
        /// The store of this computer's own secrets, in the shared key group.
        SecretStore& secrets;
        HttpClient& http;
        Clock& clock;
        /// The cards of the owner's paired devices.
        PostboxPeople::OwnCards ownCards;
        /// The service's web address, where @names are looked up; none when it is not set.
        std::optional<UrlText> nameServer;
        Pasteboard pasteboard;
    };

    /// Everything in `parts` must outlive this. Listens to the Postbox's cards, mailbox and removals
    /// while it lives.
    explicit CardExchange(Parts parts);
    ~CardExchange() override;
    CardExchange(const CardExchange&) = delete;
    CardExchange& operator=(const CardExchange&) = delete;

    [[nodiscard]] PeopleExchange& core() { return core_; }
    [[nodiscard]] PeopleExchangeHost& host() { return host_; }
    [[nodiscard]] Nearby& nearby() { return nearby_; }
    [[nodiscard]] FindState& finding() override { return finding_; }
    [[nodiscard]] Postbox& postbox() { return postbox_; }

    /// Said where this computer cannot send cards.
    [[nodiscard]] static QString noAccount();

    /// The card found by @name first, then the cards met nearby, as the people list sees them.
    [[nodiscard]] std::vector<FoundPerson> nearbyPeople() const override;
    /// Gives the own card to a person met nearby or found. A person shown with a warning is added
    /// only `anyway`, and then with that warning as seen.
    void add(const FoundPerson& person, bool anyway) override;
    /// Looks the @name up at the directory and keeps the outcome in `finding`. Never throws.
    Task<void> find(QString typed, std::optional<QString> ownHandle) override;
    /// Adds the owner of a card whose @name belonged to `was` before, as a new person.
    Task<void> addAsNew(DeviceCard card, Person was) override;
    /// The invitation's link, alone on the clipboard; nothing without an invitation.
    void copyInvite() override;
    /// Adds the card on the clipboard, or says there is none.
    void pasteCard() override;
    /// Declines a request or removes a person; a rejected person key stays rejected. Does nothing
    /// while an operation works on the person.
    Task<void> remove(Person person);
    /// The owner compared the person's number.
    void confirmNumber(const Person& person) override;
    /// Puts a picture on the clipboard.
    void copyImage(const QImage& image) override;

    // ---- What the people screen reads and asks
    [[nodiscard]] bool canSend() const override { return core_.canSend(); }
    [[nodiscard]] std::optional<DeviceCard> invite() const override { return core_.invite(); }
    [[nodiscard]] std::optional<DeviceCard> inviteNearby() const override { return core_.inviteNearby(); }
    [[nodiscard]] std::optional<QString> inviteProblem() const override { return core_.inviteProblem(); }
    [[nodiscard]] std::optional<QString> message() const override { return core_.message(); }
    void setMessage(std::optional<QString> message) override { core_.setMessage(std::move(message)); }
    [[nodiscard]] std::set<Key32> busy() const override { return core_.busy(); }
    [[nodiscard]] People people() const override { return host_.people(); }
    [[nodiscard]] std::optional<Key32> personKey() const override { return host_.personKey(); }
    [[nodiscard]] std::vector<QByteArray> trustedKeys() const override { return host_.trustedKeys(); }
    [[nodiscard]] std::optional<DeviceCard> deviceCard() const override { return host_.deviceCard(); }
    [[nodiscard]] std::optional<QString> handle() const override;
    [[nodiscard]] std::optional<QString> ownName() const override;
    [[nodiscard]] Task<void> prepareInvite() override { return core_.prepareInvite(); }
    void showNearby(std::optional<DeviceCard> card) override { nearby_.show(std::move(card)); }
    [[nodiscard]] Task<void> accept(Person person) override { return core_.accept(std::move(person)); }
    [[nodiscard]] Task<void> decline(Person person) override { return remove(std::move(person)); }
    [[nodiscard]] Task<void> addAnyway(QString id) override { return core_.addAnyway(std::move(id)); }
    [[nodiscard]] Task<void> removePerson(Person person) override { return core_.remove(std::move(person)); }

    [[nodiscard]] std::optional<QString> problemWith(const DeviceCard& card) const override;
    void setMessage(QString message) override;
    Task<void> addCard(DeviceCard card) override;

private:
    /// Runs on the next turn of the event loop, so that the Postbox has finished the change it is
    /// telling of before the exchange reads it.
    void later(std::function<Task<void>()> make);

    Postbox& postbox_;
    HttpClient& http_;
    Clock& clock_;
    std::optional<UrlText> nameServer_;
    Pasteboard pasteboard_;
    PostboxPeople host_;
    PeopleExchange core_;
    Nearby nearby_;
    FindState finding_;
    QObject context_;
    Listeners<const CardOutcome&>::Subscription cards_;
    Listeners<>::Subscription boxReady_;
    Listeners<const std::vector<Person>&>::Subscription removals_;
    Listeners<PeopleExchange::Field>::Subscription coreChanges_;
    Listeners<>::Subscription nearbyChanges_;
    Listeners<>::Subscription findChanges_;
    Scope scope_;
};

} // namespace plivok
