/*
 * Checks the texts and links made from a relay server's address. RelayServer turns the address
 * into what a person reads, and a setting may name the default server. ShortLink joins the
 * server's origin with a typed code, while ShareLink puts the share's id and key into the
 * fragment. ShareCode spaces a code for display.
 */
#include "kit/relay/ShortLink.h"

#include "base/Language.h"
#include "kit/relay/RelayServer.h"
#include "platform/Settings.h"

#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

// The result is dereferenced unchecked, so the text must be one that UrlText accepts; an address
// without a scheme is.
UrlText url(const char* text)
{
    return *UrlText::parse(QString::fromUtf8(text));
}

TEST(RelayServer, AddressesShowTheSchemeOnlyWhenNotHttps)
{
    // https is left out in either letter case, and path, query and fragment go, while the port
    // stays, even 80 for http. A missing scheme counts as not https: "//r.example" shows as
    // "://r.example" with the note. Without a host, the text is shown as it stands.
    const struct {
        const char* server;
        const char* address;
        const char* label;
    } cases[] = {
        {"https://Relay.Example", "Relay.Example", "Relay.Example"},
        {"HTTPS://r.example:8443/path?q#f", "r.example:8443", "r.example:8443"},
        {"http://192.168.0.7:8080", "http://192.168.0.7:8080", "http://192.168.0.7:8080 (bez szyfrowania)"},
        {"HTTP://[::1]:80", "http://[::1]:80", "http://[::1]:80 (bez szyfrowania)"},
        {"//r.example", "://r.example", "://r.example (bez szyfrowania)"},
        {"relay.example/x", "relay.example/x", "relay.example/x (bez szyfrowania)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RelayServer::address(url(c.server)).toStdString(), c.address) << c.server;
        EXPECT_EQ(RelayServer::label(url(c.server)).toStdString(), c.label) << c.server;
    }
    // The note in the label follows the bound language; the address before it does not change.
    const Language::Binding english{Language::en};
    EXPECT_EQ(RelayServer::label(url("http://r.example")), u"http://r.example (unencrypted)");
}

TEST(RelayServer, TheDefaultServerIsASettingAndOnlyAPlainHttpsOrigin)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://relay.example", true},
        {"https://relay.example/", true},
        {"http://relay.example", false},
        {"https://relay.example/api", false},
        {"https://relay.example?x=1", false},
        {"https://user@relay.example", false},
        {"not a url", false},
    };
    for (const auto& [value, accepted] : cases) {
        // A new folder for each row, so no setting from the row before is found by the first
        // check.
        const auto folder = test::freshFolder();
        Settings settings(folder / "settings.json");
        EXPECT_EQ(RelayServer::defaultServer(settings), std::nullopt);
        settings.setText(u"defaultServer", QString::fromUtf8(value));
        const auto server = RelayServer::defaultServer(settings);
        EXPECT_EQ(server.has_value(), accepted) << value;
        // The value comes back as it was set, a closing slash included.
        if (server)
            EXPECT_EQ(server->text().toStdString(), value);
    }
}

TEST(ShortLink, CodesAreReducedToUpperCaseAsciiLettersAndDigits)
{
    // Letters with marks are dropped, not turned into plain ones: of "żółw7" only w and 7 remain.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("ab3-x9 k\n"), QStringLiteral("AB3X9K")},
        {QStringLiteral("żółw7"), QStringLiteral("W7")},
        {QStringLiteral("１２A"), QStringLiteral("A")}, // full-width digits go
        {QStringLiteral(" -\u200B. "), QString()},
    };
    for (const auto& [typed, code] : cases) {
        const ShortLink link = ShortLink::make(url("https://r.example"), typed);
        EXPECT_EQ(link.code, code) << typed.toStdString();
        // The code is also the whole path, so an empty code leaves the bare origin with its slash.
        EXPECT_EQ(link.url.text(), QStringLiteral("https://r.example/") + code);
    }
}

TEST(ShortLink, PlainHttpServersAreMarkedUnencrypted)
{
    // The link keeps scheme, host and port and replaces the path, query and fragment with the
    // code, here raised from k7q. The display text drops https or adds the note, and
    // `isUnencrypted` is true for a missing scheme as well as for http.
    const struct {
        const char* server;
        const char* url;
        const char* display;
        bool unencrypted;
    } cases[] = {
        {"http://10.0.0.2:8080/base?q#f", "http://10.0.0.2:8080/K7Q", "http://10.0.0.2:8080/K7Q (bez szyfrowania)",
         true},
        {"HTTPS://r.example:8443/base", "https://r.example:8443/K7Q", "r.example:8443/K7Q", false},
        {"//r.example", "//r.example/K7Q", "://r.example/K7Q (bez szyfrowania)", true},
    };
    for (const auto& c : cases) {
        const ShortLink link = ShortLink::make(url(c.server), u"k7q");
        EXPECT_EQ(link.url.text().toStdString(), c.url);
        EXPECT_EQ(link.displayText().toStdString(), c.display);
        EXPECT_EQ(link.isUnencrypted, c.unencrypted) << c.server;
    }
}

TEST(ShareLink, TheKeyTravelsInTheFragmentOnly)
{
    // Bytes e0 to ff give both - and _ in base64url, the two characters in which it differs from
    // plain base64.
    std::array<std::uint8_t, 32> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(0xe0 + i);
    const ShareKey key{bytes};
    // base64url of e0..ff, from Python's base64 module.
    EXPECT_EQ(ShareLink::url(url("HTTPS://r.example:8443/x?y#z"), QStringLiteral("s1-A_b"), key).text(),
              u"HTTPS://r.example:8443/s#s1-A_b.4OHi4-Tl5ufo6err7O3u7_Dx8vP09fb3-Pn6-_z9_v8");
    // A browser does not send the fragment to the server, which keeps the key out of the request.
    // Blank and # in the id are escaped, so the first # still starts the fragment and the point
    // parts id and key.
    const QString odd = ShareLink::url(url("https://r.example"), QStringLiteral("a b#c"), key).text();
    EXPECT_EQ(odd, u"https://r.example/s#a%20b%23c.4OHi4-Tl5ufo6err7O3u7_Dx8vP09fb3-Pn6-_z9_v8");
    // 32 bytes would end in one = of padding; it is left off, giving 43 characters.
    EXPECT_FALSE(odd.contains(u'='));
}

TEST(ShareCode, SplitsAfterTheThirdCharacter)
{
    // Three characters or fewer stay whole. Characters are counted as a reader sees them: counting
    // code units would split the last row after b, since the ogonek takes a unit of its own.
    const std::pair<QString, QString> cases[] = {
        {QString(), QString()},
        {QStringLiteral("ABC"), QStringLiteral("ABC")},
        {QStringLiteral("ABCD"), QStringLiteral("ABC D")},
        {QStringLiteral("K7QX2M"), QStringLiteral("K7Q X2M")},
        {QStringLiteral("a\u0328bcd"), QStringLiteral("a\u0328bc d")}, // a with a combining ogonek is one character
    };
    for (const auto& [code, shown] : cases)
        EXPECT_EQ(ShareCode::grouped(code), shown) << code.toStdString();
}

} // namespace
} // namespace plivok
