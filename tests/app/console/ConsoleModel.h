/*
 * Builds a Reruvu over in-memory secrets and key functions of which one yields no key and the
 * other throws, starts it, and takes it apart in a set order.
 */
#pragma once

#include "kit/console/Reruvu.h"
#include "platform/CurlHttpClient.h"
#include "platform/MemorySecretStore.h"

#include "tests/support/Wait.h"

#include <QThreadPool>

#include <memory>

namespace plivok::test {

/// A console model with neither key nor server, for views that need no more than its card.
struct ConsoleModel {
    ConsoleModel()
    {
        keychain.setMaxThreadCount(1);
        model = std::make_unique<Reruvu>(Reruvu::Environment{
            .clock = clock,
            .http = http,
            .secrets = secrets,
            .keychain = keychain,
            .klucz = {[](QThreadPool&) -> Task<std::optional<ReruvuKlucz>> { co_return std::nullopt; },
                      [](QThreadPool&) -> Task<ReruvuKlucz> { throw KluczBlad(KluczBlad::Case::brakSecureEnclave); }},
        });
        test::run(model->start());
    }
    ~ConsoleModel()
    {
        // The model goes before the wait, so it is no longer there to queue work on the pool.
        model.reset();
        keychain.waitForDone();
    }

    // http takes clock in its initializer, so clock must stay declared above it.
    SystemClock clock;
    CurlHttpClient http{clock};
    MemorySecretStore secrets;
    QThreadPool keychain;
    std::unique_ptr<Reruvu> model;
};

} // namespace plivok::test
