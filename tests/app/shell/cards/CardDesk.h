#pragma once

#include "app/hub/Postbox.h"
#include "app/people/CardExchange.h"
#include "base/Clock.h"
#include "base/PrivateFile.h"
#include "kit/identity/PersonIdentity.h"
#include "kit/identity/SignedPersonCard.h"
#include "kit/ownid/NameDirectory.h"
#include "platform/CurlHttpClient.h"
#include "platform/MemorySecretStore.h"
#include "platform/MemorySharedStore.h"
#include "platform/Settings.h"
#include "tests/support/InProcessRelay.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace plivok::test {

/// One computer of one owner over the stand-in relay: its own folders, settings and stores, the real
/// Postbox and the card exchange the program puts over it. The parcels it receives are kept here.
struct CardDesk {
    /// The relay and name directory this computer uses, wherever it runs.
    struct Relay {
        UrlText url;
        QString nameKey;
        RelayAccount account;
    };

    UrlText server;
    std::filesystem::path root;
    QString deviceName;
    Settings settings;
    MemorySecretStore secrets;
    MemorySharedStore shared;
    SystemClock clock;
    CurlHttpClient http{clock};
    RelayAccount account;
    PersonIdentity owner = PersonIdentity::make(
        std::chrono::duration_cast<std::chrono::seconds>(SystemClock().now().time_since_epoch()).count());
    std::unique_ptr<Postbox> postbox;
    std::unique_ptr<CardExchange> exchange;
    std::vector<ReceivedParcel> received;

    /// `nameKey` is the name server's key this desk trusts: the relay's own unless given.
    CardDesk(InProcessRelay& relay, const char* name, const std::optional<QString>& nameKey = std::nullopt)
        : CardDesk(Relay{relay.url(), nameKey.value_or(QString::fromStdString(relay.relay.nameKey())), relay.account()},
                   name)
    {
    }
    CardDesk(Relay relay, const char* name)
        : server(relay.url),
          root(freshFolder(name)),
          deviceName(QString::fromUtf8(name)),
          settings(root / "settings.json"),
          account(std::move(relay.account))
    {
        settings.setText(u"defaultServer", server.text());
        settings.setText(u"nameServerKey", relay.nameKey);
        open();
        EXPECT_FALSE(run(postbox->saveAccount(account)).error);
        EXPECT_TRUE(waitFor([&] { return postbox->receiving(); }));
    }
    ~CardDesk()
    {
        exchange.reset();
        postbox.reset();
    }

    /// The program quits and starts again over the same folders, settings and stores.
    void restart()
    {
        exchange.reset();
        postbox.reset();
        open();
        EXPECT_TRUE(waitFor([&] { return postbox->receiving(); }));
    }

    PeopleExchange& core() { return exchange->core(); }
    const People& people() { return postbox->store().people(); }
    [[nodiscard]] Key32 devicePub() const { return postbox->deviceCard()->pub; }
    [[nodiscard]] Key32 personKey() const { return postbox->person().identity()->publicKey(); }
    /// The entry of the other desk's computer in this desk's list.
    std::optional<Person> entryFor(const CardDesk& other) { return people().person(other.devicePub()); }

    /// What the owner's phone hands over: a person with this computer as its main device, and with
    /// `handle` an @name claimed at the directory beforehand.
    void becomeOwner(const QString& name, std::optional<QString> handle = std::nullopt)
    {
        const auto card = *postbox->deviceCard();
        PersonCard person;
        person.person = owner.publicKey();
        person.seq = person.at = owner.born();
        person.born = owner.born();
        person.name = name;
        person.handle = handle;
        person.devices = {PersonCard::Device{card.pub, DeviceKind::mac, card.server, card.box}};
        person.main = card.pub;
        const auto signedCard = SignedPersonCard::sign(person, owner);
        std::optional<QByteArray> proof;
        if (handle) {
            NameDirectory directory{server, http};
            proof = run(directory.claim(signedCard, std::nullopt, owner.copy(), account.token));
        }
        const QByteArray key = bytesOf(owner.publicKey()).toByteArray();
        EXPECT_TRUE(test::run(postbox->adoptPerson(key, owner.privateKey().seed().view().toByteArray(), signedCard)));
        if (handle)
            EXPECT_TRUE(test::run(postbox->adoptName(NameGift{*handle, *proof}, key)));
    }

    /// The owner's identity as another own device that makes it would have put it in the shared
    /// store: the people list then lives there too.
    void shareIdentity()
    {
        shared.write(*secrets.load(QString::fromLatin1(PersonKeeper::usedKey)),
                     QString::fromLatin1(OwnPerson::storeKey));
        postbox->wake();
    }

    /// Sends one small file through the relay to `to`.
    Task<SentParcel> sendFile(DeviceCard to, const QString& name)
    {
        const auto file = root / name.toStdString();
        PrivateFile::write(name.toUtf8(), file);
        return postbox->sender()->send({ShareSource{file, name, ItemKind::file}}, std::move(to), name, false,
                                       postbox->activeAccount(), std::nullopt, std::nullopt, {});
    }

private:
    void open()
    {
        postbox = std::make_unique<Postbox>(
            Postbox::Parts{settings, secrets, shared, http, clock, root / "data", root / "cache", deviceName});
        Timing quick;
        quick.statusEvery = quick.watchEvery = std::chrono::milliseconds{100};
        postbox->setReceiverTiming(quick);
        exchange = std::make_unique<CardExchange>(CardExchange::Parts{.postbox = *postbox,
                                                                      .secrets = secrets,
                                                                      .http = http,
                                                                      .clock = clock,
                                                                      .ownCards = {},
                                                                      .nameServer = server,
                                                                      .pasteboard = {}});
        postbox->attach(
            {.place = [this](ReceivedParcel parcel, ParcelFrom, QString, std::optional<WallTime>) -> Task<void> {
                received.push_back(std::move(parcel));
                co_return;
            }});
        postbox->start();
        EXPECT_TRUE(waitFor([&] { return postbox->keychainReady(); }));
    }
};

} // namespace plivok::test
