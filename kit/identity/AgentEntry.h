#pragma once

#include "base/Json.h"
#include "base/UnixTime.h"
#include "base/UrlText.h"
#include "kit/identity/KeyBytes.h"

#include <QString>

#include <optional>

namespace plivok {

struct DeviceCard;

/// A coding agent paired with the owner that lives elsewhere and is reached through its own relay
/// mailbox. Kept in the shared store; `removed` is set once the owner disconnects it.
struct AgentEntry {
    int v = 1;
    QString id;
    QString name;
    Key32 pub{};
    UrlText server;
    QString box;
    /// The mailbox's read key, the post it takes parcels at, and the seed of the agent's keys.
    QString key;
    QString post;
    QString seed;
    /// The card id of the device that paired it.
    QString by;
    UnixTime at;
    std::optional<UnixTime> removed;

    AgentEntry() = default;
    AgentEntry(QString id, QString name, const Key32& pub, UrlText server, QString box, QString key, QString post,
               QString seed, QString by, UnixTime at, std::optional<UnixTime> removed = std::nullopt);

    /// The agent as a device to send parcels to; it carries neither the read key nor the seed.
    [[nodiscard]] DeviceCard card() const;

    friend bool operator==(const AgentEntry&, const AgentEntry&) = default;
};

/// Refuses every record that breaks a rule with a corrupted JsonError "zły wpis agenta"; times are
/// whole seconds since 1970.
template <>
struct Json::Codec<AgentEntry> {
    static AgentEntry read(const Value& value, Reader& reader);
    static Value write(const AgentEntry& entry, const Writer& writer);
};

} // namespace plivok
