#pragma once

#include "base/Json.h"
#include "kit/identity/DeviceIdentity.h"
#include "kit/identity/PersonIdentity.h"
#include "kit/model/RelayAccount.h"
#include "kit/relay/BoxKeys.h"

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <optional>

namespace plivok {

/// What the stand-in phone keeps between runs, as a real phone keeps it: its own device key, the
/// owner's person key and name, and the phone's relay account. One owner-only JSON file, "phone.json".
struct PhoneState {
    /// The phone's X25519 private key, raw.
    QByteArray device;
    /// The owner's Ed25519 seed.
    QByteArray person;
    /// Seconds since 1970 when the owner's identity was made.
    std::int64_t born = 0;
    QString owner;
    std::optional<RelayAccount> account;
    /// The phone's mailbox on the relay of its account, made once it has an account; the computer sends
    /// its requests and parcels there.
    std::optional<BoxKeys> box;

    /// The state in `folder`, made with fresh keys and saved when there is none. Throws
    /// std::runtime_error with words for the user when the file is there but does not read.
    [[nodiscard]] static PhoneState loadOrMake(const std::filesystem::path& folder, std::int64_t now);
    void save(const std::filesystem::path& folder) const;
    /// Where a sync keeps the card the Mac last gave of itself: "mac.json" beside the state.
    [[nodiscard]] static std::filesystem::path macCardFile(const std::filesystem::path& folder);

    [[nodiscard]] DeviceIdentity deviceIdentity() const;
    [[nodiscard]] PersonIdentity personIdentity() const;
    /// The mailbox's keys, made now when the phone has none yet; saving them is the caller's.
    const BoxKeys& mailbox();

    static auto json()
    {
        return Json::fields(Json::field("device", &PhoneState::device, Json::base64url(32)),
                            Json::field("person", &PhoneState::person, Json::base64url(32)),
                            Json::field("born", &PhoneState::born), Json::field("owner", &PhoneState::owner),
                            Json::field("account", &PhoneState::account), Json::field("box", &PhoneState::box));
    }
};

} // namespace plivok
