#pragma once

#include "base/Clock.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>

namespace plivok {

class Keychain;
class SecretStore;
class Settings;

/// What the start-up knows before anything else runs: the identifier this copy runs under, the key
/// group its bundle names, and the settings a build under the former identifier left.
struct MigrationFacts {
    std::optional<QString> bundleIdentifier;
    /// The group every keychain-backed store is made with; none or empty means no group.
    std::optional<QString> keychainGroup;
    /// The former identifier's settings as one JSON object, when there are any.
    std::optional<std::map<QString, nlohmann::json>> formerSettings;
};

/// Takes over an earlier form's settings and pairing keys once, early in the start, and gives the key
/// group that every keychain-backed store of this process is then made with (none: no group). Neither
/// take-over deletes anything of the earlier form; each ends for good once its marker is written, and a
/// failed key move leaves the keys where they were and is tried again at the next start. Never throws.
[[nodiscard]] std::optional<QString> migrateSettings(Settings& settings, Keychain& keychain,
                                                     const MigrationFacts& facts, WallTime now);

/// A store for the items that earlier starts may have kept in the key group alone (the console's), when
/// the start's own stores cannot serve them: where the bundle names a group that migrateSettings() gave
/// as `group` none, after a failed move. It reads the group too (PendingGroupStore), so that such an item
/// is never taken for absent. Nothing where the start's own stores serve.
[[nodiscard]] std::unique_ptr<SecretStore> storeForGroupedItems(std::shared_ptr<Keychain> keychain,
                                                                const MigrationFacts& facts,
                                                                const std::optional<QString>& group);

/// The JSON object in `file`; nothing when it is absent or holds no object.
[[nodiscard]] std::optional<std::map<QString, nlohmann::json>> readFormerSettings(const std::filesystem::path& file);

} // namespace plivok
