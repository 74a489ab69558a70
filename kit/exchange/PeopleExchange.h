#pragma once

#include "base/Clock.h"
#include "base/Listeners.h"
#include "base/Log.h"
#include "base/Task.h"
#include "base/UrlText.h"
#include "kit/exchange/AddResult.h"
#include "kit/exchange/InviteOffer.h"
#include "kit/exchange/PeopleExchangeHost.h"
#include "kit/exchange/PosterWithdrawals.h"
#include "kit/identity/ContactSeed.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/KeyBytes.h"
#include "kit/people/CardOutcome.h"
#include "kit/people/Person.h"
#include "kit/relay/PosterRegistry.h"
#include "platform/SecretStore.h"

#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace plivok {

/// Exchanging person cards: every operation that adds, accepts, answers or removes a person, the
/// invitation card offered to others, the message line the people screens show after an action, and
/// the people with an exchange under way.
///
/// A person reaches this device through a post id of its own, registered on the relay before the own
/// card carrying it goes out; a send that fails puts the list back as it was. While an operation works
/// on a person, that person's device key is in `busy`, and every other operation leaves the person
/// alone. Main thread; after each wait the host is read again.
class PeopleExchange {
public:
    using Posters = std::function<std::shared_ptr<PosterRegistry>(const UrlText& server)>;
    static constexpr auto contactKind = "contact";

    /// What observers are told of; only real changes are told.
    enum class Field { invite, message, busy };

    /// `host`, `secrets` and `clock` must outlive the exchange. `noAccount` is said where this device
    /// cannot send cards. Nothing starts here.
    PeopleExchange(PeopleExchangeHost& host, SecretStore& secrets, QString noAccount, Posters posters,
                   const Clock& clock);
    ~PeopleExchange();
    PeopleExchange(const PeopleExchange&) = delete;
    PeopleExchange& operator=(const PeopleExchange&) = delete;

    Listeners<Field> changed;

    [[nodiscard]] const std::optional<DeviceCard>& invite() const { return invite_.invite(); }
    [[nodiscard]] const std::optional<DeviceCard>& inviteNearby() const { return invite_.inviteNearby(); }
    [[nodiscard]] const std::optional<QString>& inviteProblem() const { return invite_.problem(); }
    [[nodiscard]] const std::optional<QString>& message() const { return message_; }
    void setMessage(std::optional<QString> message);
    /// Device keys of the people an operation works on now.
    [[nodiscard]] const std::set<Key32>& busy() const { return busy_; }

    [[nodiscard]] static QString notACard();
    [[nodiscard]] static QString keychainProblem();
    /// The sentence shown with a warned person.
    [[nodiscard]] static QString warningText(const Person::Warning& warning);

    /// A card sender, and an own card that can receive.
    [[nodiscard]] bool canSend() const;
    /// Why `card` cannot be taken; nothing when it can.
    [[nodiscard]] std::optional<QString> cardProblemText(const DeviceCard& card) const;

    // ---- The invitation card
    [[nodiscard]] Task<void> prepareInvite() { return invite_.prepare(); }

    // ---- Taking cards
    /// A pasted text; without a card in it the message says so.
    [[nodiscard]] Task<void> addPasted(std::optional<QString> text);
    [[nodiscard]] Task<AddResult> addCard(DeviceCard card);
    /// The listed person already pinned to the person key the card proves.
    [[nodiscard]] std::optional<Person> pinnedPerson(const DeviceCard& card) const;

    // ---- The owner's decisions
    [[nodiscard]] Task<void> accept(Person person);
    [[nodiscard]] Task<void> addAnyway(QString id);
    /// A card met nearby or found by @name; `seen` is the warning the owner saw and confirmed for it.
    [[nodiscard]] Task<AddResult> addFound(DeviceCard card, std::optional<Person::Warning> seen);

    // ---- Removing
    /// Takes the person off the list and every post id it could use off the relay.
    [[nodiscard]] Task<void> remove(Person person);
    /// People that left the list on another device: their post ids go from the relay.
    [[nodiscard]] Task<void> forget(std::vector<Person> people);

    // ---- Answering
    /// Registers the grant's post, then sends the own card carrying it. With `withdrawOnFailure` a
    /// card that does not go out takes the post off the relay again. Throws the relay's or the
    /// sender's error; ParcelSenderError (cannotReceive) when this device cannot send at all.
    [[nodiscard]] Task<void> sendCard(Person person, Grant grant, bool withdrawOnFailure);
    /// Answers `added` and `renewed` with the own card; true when an answer was started.
    bool apply(const CardOutcome& outcome);
    /// Gives a seed, in a card that carries it, to every added person without one. The ids whose seed
    /// went out and was recorded.
    [[nodiscard]] Task<std::set<QString>> sendSeeds(QString box);

    // ---- Refreshing
    /// Starts a pass over the people and the relay, or makes the running one run once more.
    void refresh();
    [[nodiscard]] bool refreshing() const { return refreshing_.running(); }

    /// Puts `before` back in place of the entry that holds `key`, or drops that entry without one.
    static void restore(People& people, const Key32& key, const std::optional<Person>& before);
    /// SHA-256 of the own card's server, box and name and the person card it is signed with.
    [[nodiscard]] static QByteArray peopleCardDigest(const DeviceCard& own,
                                                     const std::optional<QByteArray>& personCard);

    static constexpr auto announcedKey = "people.announced";

private:
    /// Sends the own card to a person just added or accepted; a failed send puts `before` back.
    [[nodiscard]] Task<void> exchange(Person person, Grant grant, std::optional<Person> before);
    [[nodiscard]] Task<void> refreshPass();
    [[nodiscard]] std::optional<Grant> grantFor(const Person& person, const QString& box) const;
    [[nodiscard]] WallTime now() const { return clock_.now(); }
    void addBusy(const Key32& key);
    void removeBusy(const Key32& key);
    void tell(Field field) { changed(field); }

    PeopleExchangeHost& host_;
    SecretStore& secrets_;
    QString noAccount_;
    Posters posters_;
    const Clock& clock_;
    Log log_{"ludzie"};
    /// One thread: reads and writes of the secret store happen one after the other, off the main thread.
    std::unique_ptr<QThreadPool> keychain_;
    PosterWithdrawals withdrawals_;
    InviteOffer invite_;

    std::optional<QString> message_;
    std::set<Key32> busy_;
    TaskRef refreshing_;
    bool refreshAgain_ = false;
    Scope scope_;
};

} // namespace plivok
