/*
 * Wires a real PeopleExchange to in-memory fakes, so that a test can steer its surroundings and
 * read back what it did. Calls from the exchange land in Host, Relay and Sender, which record them
 * before any failure the test has planted is thrown. A test sets public fields to choose the
 * outcome, then compares the recorded lists. The secret store and the relay live outside the
 * exchange, so replacing the exchange alone plays a restart.
 */
#pragma once

#include "base/Await.h"
#include "kit/exchange/PeopleExchange.h"
#include "kit/parcels/CardSender.h"
#include "kit/relay/PosterRegistry.h"
#include "platform/HttpError.h"
#include "platform/Keychain.h"
#include "platform/MemorySecretStore.h"
#include "tests/kit/people/Cards.h"

#include <memory>
#include <vector>

/// A host, a relay and a sender that remember what they were asked, for the exchange tests.
namespace plivok::test {

// The mailbox uses the same letter as ownCard(), so the keys and the own card agree.
inline BoxKeys boxKeys()
{
    return {box('M'), post(200), post(201)};
}

/// The own card: device 1, mailbox "MMM…".
inline DeviceCard ownCard()
{
    return device(1, u"Mac"_s, 'M');
}

// The defaults describe a working device with an empty list, and a test overwrites a field to take
// one thing away. The getters read the fields at each call, so a change takes effect in the middle
// of an operation too.
struct Host final : PeopleExchangeHost {
    People list;
    std::optional<DeviceCard> own = ownCard();
    std::vector<DeviceCard> others;
    std::optional<BoxKeys> box = boxKeys();
    std::optional<UrlText> relay = test::server();
    CardSender* sender = nullptr;
    std::optional<Key32> person;
    std::vector<SentParcel> settled;
    bool ready = true;
    /// Heard after every change of the list.
    std::function<void()> onUpdate;

    Task<bool> keychainReady() override { co_return ready; }
    People people() const override { return list; }
    void updatePeople(const std::function<void(People&)>& change) override
    {
        // onUpdate runs inside the exchange's own update, so a test can look at what had been
        // stored by the moment the list changed.
        change(list);
        if (onUpdate)
            onUpdate();
    }
    std::optional<DeviceCard> deviceCard() const override { return own; }
    std::vector<DeviceCard> ownCards() const override { return others; }
    std::optional<BoxKeys> keys() const override { return box; }
    std::optional<UrlText> server() const override { return relay; }
    CardSender* cardSender() const override { return sender; }
    void cardSent(const SentParcel& parcel) override { settled.push_back(parcel); }
    std::optional<Key32> personKey() const override { return person; }
    // Returns the card unchanged and ignores the flag, so the fake adds no signature to what
    // reaches Sender.
    DeviceCard signedCard(const DeviceCard& card, bool) const override { return card; }
    std::vector<QByteArray> trustedKeys() const override { return test::keys(); }
};

inline std::exception_ptr offline()
{
    return std::make_exception_ptr(HttpError(HttpError::Code::offline, u"down"_s));
}

struct Relay final : PosterRegistry {
    std::vector<std::pair<QString, QString>> added; // post, kind
    std::vector<QString> removed;
    std::exception_ptr addError;
    std::exception_ptr removeError;
    std::function<void()> onRemove;
    /// Holds every registration until let go.
    bool hold = false;
    std::vector<Completion<void>> held;

    Task<void> addPoster(QString post, QString kind, QString, QString) override
    {
        // Recorded before the hold and the failure, so `added` counts requests made and not those
        // that succeeded.
        added.emplace_back(post, kind);
        // Completing the held entry resumes the coroutine here, and addError is read after that.
        if (hold)
            co_await suspend<void>([this](Completion<void> done) { held.push_back(std::move(done)); });
        if (addError)
            std::rethrow_exception(addError);
    }
    Task<void> removePoster(QString post, QString, QString) override
    {
        removed.push_back(post);
        // Called with the request already recorded and before it can fail, which shows a test the
        // state at the moment of the request.
        if (onRemove)
            onRemove();
        if (removeError)
            std::rethrow_exception(removeError);
        // Nothing else in the body makes it a coroutine; without this there would be no Task to
        // return.
        co_return;
    }
};

struct Sender final : CardSender {
    std::vector<std::pair<DeviceCard, DeviceCard>> sent; // the card, to
    std::exception_ptr error;

    Task<SentParcel> send(DeviceCard card, DeviceCard to) override
    {
        // A send that fails is recorded as well, so an empty `sent` means that none was tried.
        sent.emplace_back(card, to);
        if (error)
            std::rethrow_exception(error);
        SentParcel parcel;
        parcel.share = u"share"_s;
        co_return parcel;
    }
};

/// Fails every call, as a locked keyring does.
struct LockedStore final : SecretStore {
    std::optional<QByteArray> load(const QString&) const override
    {
        throw KeychainError(KeychainError::Case::locked, "locked");
    }
    void write(const QByteArray&, const QString&) override
    {
        throw KeychainError(KeychainError::Case::locked, "locked");
    }
    // Declared noexcept, so it cannot report the lock by throwing and does nothing instead.
    void remove(const QString&) noexcept override {}
};

/// One exchange over a host, a relay and a secret store of its own.
struct Exchange {
    // The order of these members matters. The initialiser of `exchange` uses those above it, and
    // since destruction runs backwards the exchange goes before the host, store and clock it
    // refers to.
    Host host;
    Sender sender;
    std::shared_ptr<Relay> relay = std::make_shared<Relay>();
    MemorySecretStore secrets;
    ManualClock clock{now};
    std::unique_ptr<PeopleExchange> exchange = make(secrets);

    Exchange() { host.sender = &sender; }

    std::unique_ptr<PeopleExchange> make(SecretStore& store)
    {
        // The factory ignores the address, so every server leads to the one Relay. It holds a
        // shared pointer of its own, and an exchange made later reports to the same recorder.
        return std::make_unique<PeopleExchange>(
            host, store, u"no account"_s,
            [relay = relay](const UrlText&) -> std::shared_ptr<PosterRegistry> { return relay; }, clock);
    }
    PeopleExchange& operator*() { return *exchange; }
    PeopleExchange* operator->() { return exchange.get(); }
};

} // namespace plivok::test
