#pragma once

#include "base/Ed25519.h"

#include <nlohmann/json.hpp>

#include <QByteArray>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace plivok {

/// The stand-in console server's state folder: its Ed25519 key in "klucz" and everything else in
/// "stan.json" (operators, sessions, the doors, the audit log, commands). The running server and the
/// command line share it: every change rereads the file under the folder's lock and writes it back whole
/// before the lock goes, so neither misses what the other did.
class SerwerStan {
public:
    using Doc = nlohmann::json;

    /// Makes the folder (0700) and the server's key when they are missing. Throws std::runtime_error.
    explicit SerwerStan(std::filesystem::path folder);

    [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }
    [[nodiscard]] const Ed25519::PrivateKey& key() const { return key_; }
    [[nodiscard]] Ed25519::PublicKey publicKey() const { return key_.publicKey(); }

    /// Runs `change` over the state as it is on disk now; writes it back when it changed.
    void with(const std::function<void(Doc& state)>& change);

    /// The roles' rights to the console's screens, as the login answer gives them.
    [[nodiscard]] static Doc rights(const std::string& role);
    /// The active operator with this key id, or nothing.
    [[nodiscard]] static Doc* operatorWithId(Doc& state, const std::string& keyId);
    /// Adds an entry to the audit log, linked to the one before and signed by `key`.
    static void log(Doc& state, const Ed25519::PrivateKey& key, double at, const std::string& who,
                    const std::string& name, const std::string& kind, const std::string& text);

    /// Admits the owner's key. Nothing when done, else why not.
    [[nodiscard]] std::optional<std::string> enrolOwner(const std::string& keyText, const std::string& name,
                                                        const std::string& device, double at);

private:
    std::filesystem::path folder_;
    Ed25519::PrivateKey key_;
};

/// An operator key as the console's owner command carries it: base64url or standard Base64, padded or
/// not, 65 bytes of a P-256 point. Nothing otherwise.
[[nodiscard]] std::optional<QByteArray> consoleKey(const std::string& text);

} // namespace plivok
