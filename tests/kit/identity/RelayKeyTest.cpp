/*
 * Covers two relay keys: the invite key, which is made, aged, saved and read back, and the find
 * key, which is parsed from JSON. The invite tests place the key at chosen ages and then store
 * good and damaged records, separating a record that reads as none from a store that fails. The
 * find key test starts from one valid JSON value and spoils a copy for each case, so the cases do
 * not affect each other.
 */
#include "FakeSecretStore.h"
#include "Vectors.h"

#include "kit/identity/FindKey.h"
#include "kit/identity/InviteKey.h"
#include "kit/identity/ServerUrl.h"

#include <gtest/gtest.h>

#include <chrono>

namespace plivok {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace vectors;
using std::chrono::seconds;

const UrlText relay = *UrlText::parse(QString::fromLatin1(server));
const QString mailbox = QString::fromLatin1(box);
const WallTime made{seconds{1'750'000'000}};

TEST(InviteKey, HandedOutForTwentyThreeDaysAndValidForThirty)
{
    const InviteKey key = InviteKey::make(relay, mailbox, made);
    EXPECT_EQ(key.post.size(), 43);
    // Columns are age, usable and valid. 23 days are 1,987,200 seconds and still count as usable,
    // one second more does not; 30 days are 2,592,000 seconds and are already too old to be valid.
    // A key from the future, at age -1, is neither.
    const std::tuple<seconds, bool, bool> ages[] = {
        {seconds{0}, true, true},          {seconds{1'987'200}, true, true},   {seconds{1'987'201}, false, true},
        {seconds{2'591'999}, false, true}, {seconds{2'592'000}, false, false}, {seconds{-1}, false, false},
    };
    for (const auto& [age, usable, valid] : ages) {
        EXPECT_EQ(key.isUsable(relay, mailbox, made + age), usable) << age.count();
        EXPECT_EQ(key.isValid(relay, mailbox, made + age), valid) << age.count();
    }
    // The relay differs by a trailing slash and the mailbox below by its last character: a key
    // belongs to exactly one pair of the two.
    EXPECT_FALSE(key.isUsable(*UrlText::parse(u"https://relay.example/pl/"), mailbox, made));
    EXPECT_FALSE(key.isValid(relay, u"AbCdEfGhIjKlMnOpQrStUw"_s, made));
}

TEST(InviteKey, SavedAndReadBack)
{
    test::FakeSecretStore store;
    EXPECT_FALSE(InviteKey::stored(store));
    // The extra 250 ms test the fraction: 1,750,000,000 less the 978,307,200 seconds between 1970
    // and 2001, plus 0.25, is the 771692800.25 expected below.
    const InviteKey key = InviteKey::make(relay, mailbox, made + std::chrono::milliseconds{250});
    key.save(store);
    EXPECT_EQ(InviteKey::stored(store), key);
    // Seconds since 2001, fraction kept.
    EXPECT_TRUE(store.items.at(u"invite"_s).contains("\"createdAt\":771692800.25"));

    // Saving a key for another relay replaces the first one. Reading back does not ask which relay
    // the key is for, so a caller has to test it with isUsable.
    const InviteKey other{key.post, key.createdAt, *UrlText::parse(u"https://other.example"), mailbox};
    other.save(store);
    ASSERT_TRUE(InviteKey::stored(store));
    EXPECT_FALSE(InviteKey::stored(store)->isUsable(relay, mailbox, made));
}

TEST(InviteKey, DamagedSavesReadAsNoneButStoreFailuresAreReported)
{
    test::FakeSecretStore store;
    // Builds the record directly instead of through make, so that malformed fields reach the store
    // and reading has to reject them.
    const auto saved = [&](QString post, QString box) {
        InviteKey{std::move(post), ReferenceTime{}, relay, std::move(box)}.save(store);
        return InviteKey::stored(store);
    };
    const QString post = Base64Url::encode(filled(1));
    EXPECT_TRUE(saved(post, mailbox));
    EXPECT_FALSE(saved(post + u"="_s, mailbox));
    // A mailbox has 22 characters; 21 and 23 are both refused.
    EXPECT_FALSE(saved(post, mailbox.chopped(1)));
    EXPECT_FALSE(saved(post, mailbox + u"x"_s));
    store.items[u"invite"_s] = "{\"post\":";
    EXPECT_FALSE(InviteKey::stored(store));
    // A failing store must not look like an absent key, or a caller could replace a key that is
    // still there.
    store.failLoads = true;
    EXPECT_THROW((void)InviteKey::stored(store), test::FakeSecretStore::Failure);
}

TEST(FindKey, ReadsAsStrictlyAsACard)
{
    const FindKey key{Base64Url::encode(filled(2)), relay, mailbox};
    const Json::Value written = Json::toValue(key);
    // The text is compared, not the parsed value, which also pins the order post, server, box.
    EXPECT_EQ(Json::dump(written), QByteArray(R"({"post":")") + key.post.toUtf8() + R"(","server":")" + server
                                       + R"(","box":")" + box + R"("})");
    EXPECT_EQ(Json::fromValue<FindKey>(written), key);

    // Gives the case of the JsonError thrown while parsing, or nothing when the value is accepted.
    const auto failure = [](const Json::Value& value, const Json::Options& options = {}) {
        try {
            (void)Json::fromValue<FindKey>(value, options);
        } catch (const JsonError& error) {
            return std::optional{error.which()};
        }
        return std::optional<JsonError::Case>{};
    };
    Json::Value plain = written;
    plain["server"] = "http://relay.example";
    EXPECT_EQ(failure(plain), JsonError::Case::corrupted);
    Json::Value local = written;
    local["server"] = "http://localhost:8080";
    EXPECT_EQ(failure(local), JsonError::Case::corrupted);
    Json::Options allow;
    // Plain http to localhost is accepted only when the caller sets this flag; without it the same
    // value is corrupted.
    allow.flags.emplace(std::string(insecureLocalhostOption), true);
    EXPECT_EQ(failure(local, allow), std::nullopt);
    // Two defects at once: a bad post and no server. The answer is corrupted rather than missing,
    // so the post must be judged before the server is looked for.
    Json::Value badPost = written;
    badPost["post"] = "short";
    badPost.erase("server");
    EXPECT_EQ(failure(badPost), JsonError::Case::corrupted);
    Json::Value noServer = written;
    noServer.erase("server");
    EXPECT_EQ(failure(noServer), JsonError::Case::missing);
}

} // namespace
} // namespace plivok
