/*
 * Checks how an upload link is built, shown, stored and read back. Several tests start from
 * sample(), whose fields are fixed, so whole link texts can be compared with known strings; others
 * call make(), which picks a new post for each link. Display goes through url() and shortLink(),
 * storage through save(), load() and remove() on a secret store held in memory. The last tests
 * feed load() broken records and a store that throws, to keep "no link" apart from "could not be
 * read".
 */
#include "kit/relay/UploadLink.h"

#include "base/Base64Url.h"
#include "platform/Keychain.h"
#include "platform/MemorySecretStore.h"

#include <gtest/gtest.h>

#include <QByteArray>

namespace plivok {
namespace {

// Codes and tokens below were computed with Python's hashlib and base64.
const QString post00to1f = QStringLiteral("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8");
const QString box = QStringLiteral("abcdefghijklmnopqrstuv");
const QString pub = QStringLiteral("__________________________________________8");

// Dereferences the parse result without a check, so pass only text known to parse as a URL.
UrlText url(const char* text)
{
    return *UrlText::parse(QString::fromUtf8(text));
}

// The two dates agree with the lifetime: 1000 plus a day of 86400 seconds gives 87400.
UploadLink sample(const char* server = "https://relay.example", const QString& name = QStringLiteral("Ala ma kota"))
{
    return UploadLink(post00to1f, url(server), box, pub, name, LinkTTL::day, UnixTime{1000}, UnixTime{87400});
}

TEST(UploadLink, ShortCodesComeFromTheDigestOfThePosterID)
{
    // A code exists only for unpadded base64url text of exactly 32 bytes. 31 and 33 bytes fail by
    // length, + belongs to the other base64 alphabet, and one trailing = spoils even the valid
    // first case.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {post00to1f, QStringLiteral("CC6WTA")},
        {pub, QStringLiteral("NYB16X")},
        {Base64Url::encode(QByteArray(31, 'x')), std::nullopt},
        {Base64Url::encode(QByteArray(33, 'x')), std::nullopt},
        {QStringLiteral("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh+"), std::nullopt},
        {post00to1f + u'=', std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& [post, code] : cases)
        EXPECT_EQ(UploadLink::shortID(post), code) << post.toStdString();
}

TEST(UploadLink, CodesNeverHoldLettersEasilyMisread)
{
    for (int i = 0; i < 200; ++i) {
        // Server, box and key are the same in each round, so the codes vary through the post that
        // make() picks. The 200 rounds are a sample of codes, not a proof.
        const UploadLink link =
            UploadLink::make(url("https://r.example"), box, QByteArray(32, 'k'), u"x", LinkTTL::hour, UnixTime{0});
        const QString code = link.shortID();
        ASSERT_EQ(code.size(), 6) << link.post.toStdString();
        for (const QChar c : code) {
            EXPECT_TRUE(UploadLink::crockfordAlphabet.find(char(c.unicode())) != std::string_view::npos);
            EXPECT_FALSE(QStringLiteral("ILOU").contains(c));
        }
    }
}

TEST(UploadLink, NamesAreCutToWholeCharactersWithinFortyBytes)
{
    // The limit counts UTF-8 bytes, not characters: 21 two-byte letters make 42 bytes, so 20 are
    // kept. A symbol that does not fit ends the name, and the shorter c after it is not pulled
    // forward. In the fourth case the cut leaves 36 letters and a space, and the space is trimmed
    // too. Control and invisible characters are dropped, which can leave an empty name.
    const std::pair<QString, QString> cases[] = {
        {QString(41, u'a'), QString(40, u'a')},
        {QString(21, u'ż'), QString(20, u'ż')},
        // 37 bytes of letters, then a four-byte symbol that would pass the limit.
        {QString(37, u'b') + QStringLiteral("\U0001F600") + u'c', QString(37, u'b')},
        {QString(36, u'b') + u' ' + QStringLiteral("\U0001F600"), QString(36, u'b')},
        {QStringLiteral("  \u200BAla\u0007 ma\u2028 kota \n"), QStringLiteral("Ala ma kota")},
        {QStringLiteral(" \t\u0001\u200E \n"), QString()},
    };
    for (const auto& [given, kept] : cases)
        EXPECT_EQ(UploadLink::cleanName(given), kept) << given.toStdString();
}

TEST(UploadLink, TheLinkCarriesTheMailboxInItsFragmentOnly)
{
    const struct {
        const char* server;
        QString name;
        const char* link;
        const char* address;
        bool unencrypted;
    } cases[] = {
        {"https://relay.example", QStringLiteral("Ala ma kota"),
         "https://relay.example/do/CC6WTA#1.abcdefghijklmnopqrstuv.__________________________________________8."
         "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8.QWxhIG1hIGtvdGE",
         "relay.example/do/", false},
        {"HTTPS://user@Relay.example:8443/base/path?q=1#f", QStringLiteral("Zażółć"),
         "https://Relay.example:8443/do/CC6WTA#1.abcdefghijklmnopqrstuv.__________________________________________8."
         "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8.WmHFvMOzxYLEhw",
         "Relay.example:8443/do/", false},
        {"http://192.168.1.5:8080", QStringLiteral(" \u0001 "),
         "http://192.168.1.5:8080/do/CC6WTA#1.abcdefghijklmnopqrstuv.__________________________________________8."
         "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8.",
         "http://192.168.1.5:8080/do/", true},
    };
    for (const auto& c : cases) {
        const UploadLink link = sample(c.server, c.name);
        EXPECT_EQ(link.url().text().toStdString(), c.link);
        const ShortLink shown = link.shortLink();
        EXPECT_EQ(shown.url, link.url());
        EXPECT_EQ(shown.address.toStdString(), c.address);
        EXPECT_EQ(shown.code, u"CC6WTA");
        EXPECT_EQ(shown.isUnencrypted, c.unencrypted) << c.server;
    }
}

TEST(UploadLink, AShortLinkMayNameAnotherAddress)
{
    // The other address changes only what is displayed; the full url still leads to the link's own
    // relay.
    const ShortLink shown = sample().shortLink(url("https://go.example"));
    EXPECT_EQ(shown.address, u"go.example/do/");
    EXPECT_TRUE(shown.url.text().startsWith(u"https://relay.example/do/CC6WTA#"));
}

TEST(UploadLink, APosterIDWithoutACodeLeavesThePathBare)
{
    UploadLink link = sample();
    // The + makes this post undecodable, so there is no code to put after /do/. Building the link
    // must still work and yield an empty code, not fail.
    link.post = QStringLiteral("not+base64");
    EXPECT_TRUE(link.url().text().startsWith(u"https://relay.example/do/#1."));
    EXPECT_EQ(link.shortLink().code, QString());
}

TEST(UploadLink, MadeLinksLiveTheirLifetimeAndStopAtItsEnd)
{
    const QByteArray key(32, '\x07');
    const UploadLink week =
        UploadLink::make(url("https://r.example"), box, key, u"  Biuro  ", LinkTTL::week, UnixTime{500});
    EXPECT_EQ(week.name, u"Biuro");
    EXPECT_EQ(week.createdAt, UnixTime{500});
    EXPECT_EQ(week.expiresAt, UnixTime{500 + 604800});
    // The lifetime is half-open: half a second before the end the link is active, at expiresAt
    // itself it is not.
    EXPECT_TRUE(week.isActive(UnixTime{500 + 604799.5}));
    EXPECT_FALSE(week.isActive(week.expiresAt));
    EXPECT_EQ(Base64Url::decode(week.post, 32).value_or(QByteArray()).size(), 32);
    // The same server, box and key still give a different post, so a post is not simply derived
    // from those three.
    EXPECT_NE(week.post, UploadLink::make(url("https://r.example"), box, key, u"", LinkTTL::hour, UnixTime{}).post);

    EXPECT_TRUE(week.matches(key));
    EXPECT_FALSE(week.matches(QByteArray(32, '\x08')));
    EXPECT_TRUE(week.matches(url("https://r.example"), box));
    // Server and box must match exactly; even a host that differs only in letter case counts as
    // another link.
    EXPECT_FALSE(week.matches(url("https://R.example"), box));
    EXPECT_FALSE(week.matches(url("https://r.example"), box + u'x'));
}

TEST(UploadLink, SavedLinksReadBackWithDatesCountedFrom2001)
{
    MemorySecretStore store;
    EXPECT_EQ(UploadLink::load(store), std::nullopt);
    const UploadLink link = sample();
    link.save(store);
    const auto stored = Json::parse(*store.load(QStringLiteral("link")));
    // 978307200 is the Unix time of the start of 2001 in UTC, so a date in 1970 is stored as a
    // negative number, here -978306200. Writing plain Unix seconds would shift the dates of links
    // already saved.
    EXPECT_EQ(stored["createdAt"], 1000 - 978'307'200);
    EXPECT_EQ(stored["ttl"], 86400);
    EXPECT_EQ(stored["server"], "https://relay.example");
    EXPECT_EQ(UploadLink::load(store), link);
    UploadLink::remove(store);
    EXPECT_EQ(UploadLink::load(store), std::nullopt);
}

TEST(UploadLink, InvalidStoredLinksReadAsNone)
{
    const auto storedWith = [](const char* key, std::optional<Json::Value> value) {
        // Starts from a valid record in the date format that save() writes, then replaces or
        // erases one field. The base has to stay loadable, or a case would read as none for a
        // reason other than its own.
        Json::Value object = Json::parse(Json::encode(sample(), {.dates = Json::Dates::referenceSeconds}));
        if (value)
            object[key] = std::move(*value);
        else
            object.erase(key);
        return Json::dump(object);
    };
    // The first box is one character short; the second has the right 22 but ends in a dot, which
    // also separates the fields of a link. A missing expiresAt is not worked out from createdAt
    // and ttl. The last two are broken JSON and valid JSON of the wrong shape.
    const QByteArray cases[] = {
        storedWith("box", "abcdefghijklmnopqrstu"),
        storedWith("box", "abcdefghijklmnopqrstu."),
        storedWith("pub", Base64Url::encode(QByteArray(31, 'p')).toStdString()),
        storedWith("post", Base64Url::encode(QByteArray(33, 'p')).toStdString()),
        storedWith("ttl", 7200),
        storedWith("expiresAt", std::nullopt),
        storedWith("server", "not a url"),
        "{",
        "[]",
    };
    for (const QByteArray& stored : cases) {
        MemorySecretStore store;
        store.write(stored, QStringLiteral("link"));
        EXPECT_EQ(UploadLink::load(store), std::nullopt) << stored.toStdString();
    }
}

// Stands for a keychain that is locked: reading and writing throw, while remove() is noexcept and
// so has to stay silent.
class LockedStore final : public SecretStore {
public:
    std::optional<QByteArray> load(const QString&) const override
    {
        throw KeychainError(KeychainError::Case::locked, "locked");
    }
    void write(const QByteArray&, const QString&) override
    {
        throw KeychainError(KeychainError::Case::locked, "locked");
    }
    void remove(const QString&) noexcept override {}
};

TEST(UploadLink, AStoreThatCannotAnswerIsAnErrorNotAMissingLink)
{
    LockedStore store;
    // Returning nullopt here would tell the caller that no link exists, and a new one could then
    // replace a link that is merely locked away.
    EXPECT_THROW((void)UploadLink::load(store), KeychainError);
    EXPECT_THROW(sample().save(store), KeychainError);
}

} // namespace
} // namespace plivok
