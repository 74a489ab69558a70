/*
 * Runs the console's Reruvu model against a StandInSerwer, with keys held in memory. The
 * constructor starts the server and fills its team before it makes and starts the model; the
 * destructor takes the model down first and the server last. After construction, open connects the
 * model through the server's link, and seedWaiting puts a command that needs a second key straight
 * into the state.
 */
#include "tests/tools/console/ConsoleStandIn.h"

#include "app/console/look/RwFormat.h"
#include "base/Base64Url.h"
#include "base/UnixTime.h"
#include "kit/console/ReruvuSigning.h"
#include "tools/serwer/SerwerPolecenia.h"

#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QUuid>

#include <cmath>

#include <gtest/gtest.h>

namespace plivok::test {

Task<P256::Signature> MemorySigner::sign(QByteArray message, QString)
{
    ++signatures;
    co_return key.sign(message);
}

QByteArray MemorySigner::pub() const
{
    const auto pub = key.publicKey();
    // This constructor copies the bytes, so the result outlives the local array.
    return {reinterpret_cast<const char*>(pub.data()), qsizetype(pub.size())};
}

std::string MemorySigner::pubText() const
{
    return Base64Url::encode(pub()).toStdString();
}

ConsoleStandIn::ConsoleStandIn(bool withKey)
    : server({.stan = freshFolder("serwer"), .fixtures = PLIVOK_SERWER_FIXTURES})
{
    // With one thread, jobs on this pool run one after another.
    keychain.setMaxThreadCount(1);
    server.start();
    EXPECT_EQ(server.stan().enrolOwner(owner->pubText(), "Ala", "biurko", rwNow()), std::nullopt);
    server.stan().with([&](nlohmann::json& state) {
        state["operatorzy"].push_back({{"klucz", admin.pubText()},
                                       {"klucz_id", reruvuKeyId(admin.pub()).toStdString()},
                                       {"imie", "Bartek"},
                                       {"rola", "administrator"},
                                       {"urzadzenie", "laptop"},
                                       {"dodano", rwNow()},
                                       {"dodal", "terminal serwera"}});
    });
    const auto signer = owner;
    Reruvu::Environment environment{
        .clock = clock,
        .http = http,
        .secrets = secrets,
        .keychain = keychain,
        .klucz = {
            [signer, withKey](QThreadPool&) -> Task<std::optional<ReruvuKlucz>> {
                // Without a key this finds none, while the second function still gives the owner's
                // key.
                if (!withKey)
                    co_return std::nullopt;
                co_return ReruvuKlucz(signer->pub(), {}, true, signer);
            },
            [signer](QThreadPool&) -> Task<ReruvuKlucz> { co_return ReruvuKlucz(signer->pub(), {}, true, signer); }},
    };
    model = std::make_unique<Reruvu>(std::move(environment));
    run(model->start());
}

ConsoleStandIn::~ConsoleStandIn()
{
    // The model uses the pool and the server, so it goes before both; jobs already started may
    // then finish.
    model.reset();
    keychain.waitForDone();
    server.stop();
}

void ConsoleStandIn::open()
{
    ASSERT_TRUE(model->handleLink(QString::fromStdString(server.link())));
    model->acceptProposedServer();
    run(model->open());
    ASSERT_EQ(model->stan().kind, ReruvuStan::Kind::otwarty) << model->stan().powod.toStdString();
    // Work can still be running when open returns, so a test starts only once none is left.
    ASSERT_TRUE(waitFor([&] { return model->working() == 0; }));
}

std::string ConsoleStandIn::seedWaiting(const MemorySigner& author, const std::string& rodzaj,
                                        const nlohmann::json& dane)
{
    const auto now = std::floor(rwNow());
    const nlohmann::json content = {
        {"v", 1},
        {"id", QUuid::createUuid().toString(QUuid::Id128).toLower().toStdString()},
        {"rodzaj", rodzaj},
        {"dane", dane},
        {"powod", "więcej kodów na weekend"},
        {"czas", now},
        {"serwer", "https://relay.plivok.invalid"},
    };
    // dump writes the keys sorted, whatever their order above; these bytes are both signed and
    // posted.
    const auto bytes = QByteArray::fromStdString(content.dump());
    const auto signature = author.key.sign(QByteArray("reruvu v1 polecenie\n") + bytes);
    std::string id;
    // Posts without HTTP or a session. The author must already be in the team, as person is read
    // without a test and points into this state.
    server.stan().with([&](nlohmann::json& state) {
        const nlohmann::json* person = nullptr;
        for (const auto& known : state["operatorzy"])
            if (known["klucz_id"] == reruvuKeyId(author.pub()).toStdString())
                person = &known;
        const SerwerPolecenia::Context context{
            .key = server.stan().key(), .now = now, .relay = "https://relay.plivok.invalid"};
        const auto outcome =
            SerwerPolecenia::post(state, context, *person, Base64Url::encode(bytes).toStdString(),
                                  Base64Url::encode(std::span<const std::uint8_t>(signature)).toStdString());
        EXPECT_EQ(outcome.status, 200) << outcome.body.dump();
        // The kind must therefore be one that needs a second key.
        EXPECT_EQ(outcome.body.value("stan", ""), "czeka") << outcome.body.dump();
        id = outcome.body.value("id", "");
    });
    return id;
}

} // namespace plivok::test
