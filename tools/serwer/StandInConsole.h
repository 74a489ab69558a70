#pragma once

#include "base/Clock.h"
#include "kit/console/Reruvu.h"
#include "platform/CurlHttpClient.h"
#include "platform/MemorySecretStore.h"
#include "tools/serwer/StandInSerwer.h"

#include <QTemporaryDir>
#include <QThreadPool>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace plivok {

class OperatorPrompt;

/// The console model against a stand-in console server in this process, on loopback, with its sample
/// answers: an operator key in memory that the server knows as its owner's, secrets in memory and the
/// system's clock. For the pictures and the tests of the console's views; never for the program.
class StandInConsole {
public:
    struct Options {
        /// The operator's role on the server, which gives the login its rights.
        std::string rola = "wlasciciel";
        /// Rights that the login gives in place of the role's.
        std::optional<SerwerStan::Doc> prawa;
        std::string imie = "Ola Wiśniewska";
        /// Whether this computer has its operator key, and has taken the server.
        bool klucz = true;
        bool serwer = true;
        /// The stored key cannot be read: the keyring is locked.
        bool kluczNieczytelny = false;
        /// The stored key cannot be read for this reason (its chip away or refusing, or gone); a new key
        /// may then take its place.
        std::optional<KluczBlad::Case> kluczBlad;
        /// Commands that another administrator posted and that wait for a second key.
        int czeka = 0;
        bool relayDown = false;
        /// The server's sample answers.
        std::filesystem::path fixtures = PLIVOK_SERWER_FIXTURES;
        /// The model's clock, when it is to be moved by hand; the system's otherwise. The server and
        /// the HTTP client keep the system's.
        Clock* clock = nullptr;
        /// The sample team beside the owner: three more people, one more whose key is revoked, and the
        /// owner's second key on another computer; their times as far before now as the samples' are.
        bool zespol = false;
        /// Whether the doors are closed.
        bool drzwi = false;
        /// Where the operator is asked before each signature, as the program asks for the key's PIN; none
        /// signs without asking. It must outlive this.
        OperatorPrompt* prompt = nullptr;
    };

    explicit StandInConsole(Options options);
    ~StandInConsole();
    StandInConsole(const StandInConsole&) = delete;
    StandInConsole& operator=(const StandInConsole&) = delete;

    [[nodiscard]] Reruvu& model() { return *model_; }
    [[nodiscard]] StandInSerwer& server() { return *server_; }

    /// Lets the model load its key and server.
    void start();
    /// Opens a session and waits until its first refresh and chain check are done.
    void open();
    /// While held, the operator key's signatures never come and no key is made, as when nobody answers the
    /// prompt.
    void holdSignatures(bool held);
    /// From now on the key is as after its chip was cleared: it signs nothing and no longer loads.
    void voidKey();
    /// From now on every signature is refused for `why`, as the chip refuses a wrong PIN (zlySekret) or holds
    /// the key back after too many (zablokowany), whatever is typed; the key still loads.
    void refuseSignatures(KluczBlad::Case why);
    /// Runs `task` for as long as this lives.
    void spawn(Task<void> task);
    /// Runs the loop until every task here and in the model has ended; false after ten seconds.
    bool settle();
    /// Runs the loop until `done` holds; false after ten seconds.
    static bool pumpUntil(const std::function<bool()>& done);

private:
    class Key;

    QTemporaryDir folder_;
    SystemClock clock_;
    CurlHttpClient http_{clock_};
    Clock* modelClock_ = &clock_;
    MemorySecretStore secrets_;
    QThreadPool keychain_;
    std::shared_ptr<Key> key_;
    std::unique_ptr<StandInSerwer> server_;
    std::unique_ptr<Reruvu> model_;
    Scope tasks_;
};

} // namespace plivok
