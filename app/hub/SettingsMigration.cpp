/*
 * Runs at start-up to bring over settings and pairing keys from an earlier form, and settles which
 * key group the process uses. migrateSettings() first takes over the settings, then has
 * resolveGroup() move the keys or mark the move as done. The group it returns must be passed on to
 * storeForGroupedItems(), which reads a missing one, where the bundle names a group, as a move
 * that failed.
 */
#include "app/hub/SettingsMigration.h"

#include "app/hub/PendingGroupStore.h"

#include "base/Log.h"
#include "base/PrivateFile.h"
#include "kit/identity/KeyMove.h"
#include "platform/KeyStore.h"
#include "platform/KeychainSecretStore.h"
#include "platform/Settings.h"

namespace plivok {

namespace {

constexpr Log keyLog{"pęk"};

// The pairing keys as builds without a key group kept them: the same service, no group.
class UngroupedKeys final : public OldKeychain {
public:
    explicit UngroupedKeys(Keychain& keychain) : keychain_(keychain) {}
    [[nodiscard]] std::vector<QString> accounts() const override
    {
        return keychain_.accounts(KeyStore::service.toString(), std::nullopt);
    }
    [[nodiscard]] std::optional<QByteArray> read(const QString& account) const override
    {
        return keychain_.find(KeyStore::query(account));
    }

private:
    Keychain& keychain_;
};

// Writes the former settings over the present ones; a write that fails is given up whole.
void takeOverSettings(Settings& settings, const MigrationFacts& facts, WallTime now)
{
    const auto former = FormerDefaults::formerDomain(facts.bundleIdentifier);
    if (!former)
        return;
    // A settings error ends here as a log line, so the key move still gets its turn.
    try {
        if (FormerDefaults::takeOver(facts.formerSettings, settings, now))
            keyLog.notice("ustawienia przejęte z %1", *former);
    } catch (const SettingsError& error) {
        keyLog.error("ustawień z %1 nie da się przejąć (%2)", *former, QString::fromUtf8(error.what()));
    }
}

std::optional<QString> resolveGroup(Keychain& keychain, const MigrationFacts& facts, WallTime now)
{
    if (!facts.keychainGroup || facts.keychainGroup->isEmpty()) {
        // Only a bundle names a group; a copy run from where it was built has none, and that is normal.
        if (facts.bundleIdentifier)
            keyLog.error("brak grupy pęku w pliku wersji, klucze zostają bez grupy");
        else
            keyLog.info("uruchomiony poza pakietem, klucze bez grupy pęku");
        return std::nullopt;
    }
    const QString& group = *facts.keychainGroup;
    // The no-op deleter lends the caller's keychain to a store that wants shared ownership.
    // `grouped` must therefore stay local to this call.
    KeychainSecretStore grouped(std::shared_ptr<Keychain>(&keychain, [](Keychain*) {}), group);
    if (KeyMove::shouldMove(facts.bundleIdentifier)) {
        const auto outcome = KeyMove::run(UngroupedKeys(keychain), grouped, now);
        switch (outcome.which) {
        case KeyMove::Outcome::Case::moved:
            keyLog.notice("klucze przeniesione do grupy pęku: %1", outcome.count);
            return group;
        case KeyMove::Outcome::Case::alreadyMoved:
            return group;
        case KeyMove::Outcome::Case::failed:
            keyLog.error("klucze zostają bez grupy, przeniesienie przy następnym uruchomieniu: %1", outcome.reason);
            // Giving no group keeps this process on the keys where they still are; naming the
            // group would make it look where the move never finished.
            return std::nullopt;
        }
    }
    // Reached when this copy has nothing to move. A marker that cannot be written is only logged,
    // and the group is used all the same.
    if (!KeyMove::markDone(grouped, now))
        keyLog.error("znacznika w pęku nie da się zapisać");
    return group;
}

} // namespace

std::optional<QString> migrateSettings(Settings& settings, Keychain& keychain, const MigrationFacts& facts,
                                       WallTime now)
{
    takeOverSettings(settings, facts, now);
    return resolveGroup(keychain, facts, now);
}

std::unique_ptr<SecretStore> storeForGroupedItems(std::shared_ptr<Keychain> keychain, const MigrationFacts& facts,
                                                  const std::optional<QString>& group)
{
    // Of the combinations, one yields a store: the bundle names a group and `group` is none. With
    // a group in use, or none named, the result is null and callers must allow for it.
    if (group || !facts.keychainGroup || facts.keychainGroup->isEmpty())
        return nullptr;
    return std::make_unique<PendingGroupStore>(std::move(keychain), *facts.keychainGroup);
}

std::optional<std::map<QString, nlohmann::json>> readFormerSettings(const std::filesystem::path& file)
{
    const auto bytes = PrivateFile::read(file);
    if (!bytes)
        return std::nullopt;
    // The last argument turns exceptions off: damaged text gives a discarded value, which is no
    // object and so ends below like an array would. An empty object passes and gives an empty map,
    // which differs from nothing.
    const auto value = nlohmann::json::parse(bytes->constData(), bytes->constData() + bytes->size(), nullptr, false);
    if (!value.is_object())
        return std::nullopt;
    std::map<QString, nlohmann::json> out;
    for (const auto& [key, item] : value.items())
        out.emplace(QString::fromStdString(key), item);
    return out;
}

} // namespace plivok
