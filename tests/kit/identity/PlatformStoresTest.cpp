/*
 * Runs the identity records against an in-memory secret store and a settings file in a fresh
 * folder. One store is shared by the whole test, so the device identity, the invite and the record
 * of the key move must live in it side by side. Both migrations are run twice, because the second
 * run has to notice the first and do nothing.
 */
#include "tests/support/TempHome.h"

#include "kit/identity/DeviceIdentity.h"
#include "kit/identity/InviteKey.h"
#include "kit/identity/KeyMove.h"
#include "platform/MemorySecretStore.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <chrono>

namespace plivok {
namespace {

using namespace Qt::Literals::StringLiterals;

const WallTime now{std::chrono::seconds{1'750'000'000}};

// A former store with nothing in it.
struct NoFormerKeys final : OldKeychain {
    [[nodiscard]] std::vector<QString> accounts() const override { return {}; }
    [[nodiscard]] std::optional<QByteArray> read(const QString&) const override { return std::nullopt; }
};

// The identity records keep their secrets through this device's secret store and the settings.
TEST(PlatformStores, IdentityRecordsUseTheRealStores)
{
    MemorySecretStore store;
    SecretStore& secrets = store;
    const DeviceIdentity identity = DeviceIdentity::loadOrCreate(secrets, u"identity"_s);
    EXPECT_EQ(DeviceIdentity::stored(secrets, u"identity"_s)->publicKey(), identity.publicKey());

    const InviteKey invite =
        InviteKey::make(*UrlText::parse(u"https://relay.example"), u"AbCdEfGhIjKlMnOpQrStUv"_s, now);
    invite.save(secrets);
    EXPECT_EQ(InviteKey::stored(secrets), invite);

    // The count is of keys brought over from the former store, so it is 0 although the new store
    // already holds an identity and an invite. Even an empty move is remembered, which the second
    // call shows.
    EXPECT_EQ(KeyMove::run(NoFormerKeys{}, secrets, now), KeyMove::Outcome::moved(0));
    EXPECT_EQ(KeyMove::run(NoFormerKeys{}, secrets, now), KeyMove::Outcome::alreadyMoved());

    Settings settings{test::freshFolder() / "settings.json"};
    const std::map<QString, nlohmann::json> former{{u"macID"_s, "m"}};
    EXPECT_TRUE(FormerDefaults::takeOver(former, settings, now));
    EXPECT_EQ(settings.text(u"macID"), u"m");
    // The former values are the same as before, so the refusal can only come from what the first
    // call left in the settings.
    EXPECT_FALSE(FormerDefaults::takeOver(former, settings, now));
}

} // namespace
} // namespace plivok
