/*
 * Connects the console model to a loopback server and lets a test choose what the server answers
 * and how the operator's key is loaded, made or replaced. The constructor fills a table of answers
 * by path and installs a route that looks requests up in it; make() then builds the model over the
 * rig's fakes and runs its start, and open() goes on to a session. Tests change the table while
 * the server reads it, so both sides take lock_ first.
 */
#include "tests/kit/console/ModelRig.h"

#include "base/Await.h"
#include "platform/Keychain.h"

#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace plivok::test {

std::optional<QByteArray> PartlyLockedStore::load(const QString& key) const
{
    // Thrown before the inner store is asked, so a locked item shows up as an error and not as an
    // empty result.
    if (std::ranges::find(locked, key) != locked.end())
        throw KeychainError(KeychainError::Case::locked, "the keyring is locked");
    return inner.load(key);
}

void PartlyLockedStore::write(const QByteArray& value, const QString& key)
{
    if (std::ranges::find(locked, key) != locked.end())
        throw KeychainError(KeychainError::Case::locked, "the keyring is locked");
    inner.write(value, key);
}

ModelRig::Reply ModelRig::login()
{
    return {200, R"({"sesja":"sesja-1","ja":{"klucz_id":"0ED3A6AB957FF6F5","imie":"Ala","rola":"wlasciciel",)"
                 R"("urzadzenie":"biurko"},"bez_ruchu":300,"serwer":"https://relay.example","prawa":{"teraz":"tak",)"
                 R"("ruch":"tak","maszyna":"tak","konta":"tak","nazwy":"tak","zgloszenia":"tak","naduzycia":"tak",)"
                 R"("dziennik":"tak","zespol":"tak"}})"};
}

ModelRig::ModelRig(bool storedServer)
{
    keychain.setMaxThreadCount(1);
    // Power takes the source over, so the raw pointer for tests is taken before the move.
    auto source = std::make_unique<TestSleep>();
    sleep = source.get();
    power = std::make_unique<Power>(std::move(source));
    if (storedServer)
        secrets.write(console.server().toJson(), "reruvu.serwer");
    answer("/v1/wejscie", login());
    answer("/v1/puls", {200, "null"});
    answer("/v1/teraz", {200, "null"});
    answer("/v1/polecenia", {200, R"({"polecenia":[]})"});
    answer("/v1/dziennik/lancuch", {200, R"({"wpisy":[],"glowa":null})"});
    console.route([this](const ConsoleServer::Seen& seen) -> std::optional<Reply> {
        // The query is cut off, so "/v1/dziennik?x=1" looks up "/v1/dziennik"; with no '?' the
        // whole target stays.
        const auto path = seen.target.substr(0, seen.target.find('?'));
        const std::lock_guard hold(lock_);
        const auto found = answers_.find(seen.method == "POST" && path == "/v1/polecenia" ? "POST " + path : path);
        if (found == answers_.end())
            return std::nullopt;
        // Runs under lock_, which cannot be taken twice, so an answer must not call answer()
        // itself.
        return found->second(seen);
    });
}

ModelRig::~ModelRig()
{
    tasks_.cancel();
    model.reset();
    // The server's threads may still be answering a request the model gave up: from here on they no
    // longer reach this rig's answers, which go before the server does.
    console.route({});
    console.release();
    keychain.waitForDone();
}

void ModelRig::make(SecretStore* store, std::optional<Reruvu::Environment::Keys> keys)
{
    Reruvu::Environment environment{
        .clock = clock,
        .http = http,
        .secrets = store ? *store : secrets,
        .keychain = keychain,
        .klucz = {[this](QThreadPool&) -> Task<std::optional<ReruvuKlucz>> {
                      // The hold comes first, so flags set while a load waits still decide how it
                      // ends.
                      if (holdLoad)
                          co_await suspend<void>([this](Completion<void> done) { releaseLoad = std::move(done); });
                      if (keyStoreLocked)
                          throw KluczBlad(KluczBlad::Case::nieczytelny);
                      ++loads;
                      if (keyDamaged)
                          throw KluczBlad(KluczBlad::Case::niePasuje);
                      if (loadFails)
                          throw KluczBlad(*loadFails);
                      auto key = storedKey;
                      if (!key)
                          co_return std::nullopt;
                      co_return ReruvuKlucz(key->pub(), {}, false, key);
                  },
                  [this, chip = chip](QThreadPool&) -> Task<ReruvuKlucz> {
                      // Counted before the hold, so a making that still waits already shows. The
                      // chip is the one captured by make(), whereas storedKey is read afresh at
                      // each load.
                      ++made;
                      if (holdMake)
                          co_await suspend<void>([this](Completion<void> done) { releaseMake = std::move(done); });
                      co_return ReruvuKlucz(chip->pub(), {}, false, chip);
                  },
                  [this, chip = chip](QThreadPool&, std::optional<QByteArray> forgotten) -> Task<ReruvuKlucz> {
                      ++replaced;
                      givenUp.push_back(forgotten);
                      if (holdMake)
                          co_await suspend<void>([this](Completion<void> done) { releaseMake = std::move(done); });
                      if (replaceFails)
                          throw KluczBlad(*replaceFails);
                      // A replacement that succeeds clears the scripted load failures, but leaves
                      // keyStoreLocked and storedKey as they are.
                      keyDamaged = false;
                      loadFails.reset();
                      co_return ReruvuKlucz(chip->pub(), {}, false, chip);
                  }},
        .screen = &screen,
        .power = power.get(),
        .session = &seat,
        .showWindow = [this] { ++windows; },
    };
    // Keys given by the test replace all three functions together, so the rig's holds and counters
    // no longer take part.
    if (keys)
        environment.klucz = std::move(*keys);
    model = std::make_unique<Reruvu>(std::move(environment));
    run(model->start());
}

void ModelRig::open()
{
    make();
    run(model->open());
    // A failed ASSERT here leaves only open(); the calling test runs on.
    ASSERT_EQ(model->stan().kind, ReruvuStan::Kind::otwarty) << model->stan().powod.toStdString();
}

void ModelRig::answer(const std::string& path, Reply reply)
{
    answer(path, [reply](const ConsoleServer::Seen&) { return reply; });
}

void ModelRig::answer(const std::string& path, Answer answer)
{
    const std::lock_guard hold(lock_);
    answers_[path] = std::move(answer);
}

std::vector<ConsoleServer::Seen> ModelRig::seen(const std::string& prefix) const
{
    std::vector<ConsoleServer::Seen> found;
    for (auto& request : console.seen())
        if (request.target.starts_with(prefix))
            found.push_back(std::move(request));
    return found;
}

void ModelRig::settle()
{
    // The model's own tasks: requests in flight on the network, then work on the keyring's worker.
    ASSERT_TRUE(
        waitFor([&] { return model->working() == 0 && tasks_.running() == 0 && keychain.activeThreadCount() == 0; }));
}

} // namespace plivok::test
