#include "kit/console/ServerLink.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

// 32 bytes 0x00 … 0x1F in base64url.
const QString key = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8";

QString link(const QString& query)
{
    return "vesmarick://reruvu?" + query;
}

TEST(ServerLink, ProposesOnlyServersItCanTrust)
{
    const std::pair<QString, std::optional<QString>> cases[] = {
        {link("u=https%3A%2F%2Fkonsola.example%2F&s=" + key), "https://konsola.example/"},
        {link("s=" + key + "&u=https://konsola.example"), "https://konsola.example"},
        {link("u=http%3A%2F%2F127.0.0.1%3A8443&s=" + key), "http://127.0.0.1:8443"},
        {link("u=http://localhost:1&s=" + key + "="), "http://localhost:1"},
        {link("u=https://localhost&s=" + key), "https://localhost"},
        // Of repeated members the first counts.
        {link("u=https://a.example&u=https://b.example&s=" + key + "&s=AAAA"), "https://a.example"},
        {link("u=http://192.168.1.5&s=" + key), std::nullopt},
        {link("u=http://konsola.example&s=" + key), std::nullopt},
        {link("u=HTTPS://konsola.example&s=" + key), std::nullopt},
        // Only http and https, even for this computer itself.
        {link("u=ftp://127.0.0.1/&s=" + key), std::nullopt},
        {link("u=file://localhost/etc/passwd&s=" + key), std::nullopt},
        {link("u=javascript://localhost/x&s=" + key), std::nullopt},
        {link("u=https://konsola.example&s=" + key.left(42)), std::nullopt},
        {link("u=https://konsola.example&s=" + key + "A"), std::nullopt},
        {link("u=https://konsola.example&s=" + key.left(42) + "*"), std::nullopt},
        {link("u=https://konsola.example"), std::nullopt},
        {link("s=" + key), std::nullopt},
        {link("u&s=" + key), std::nullopt},
        {"vesmarick://pair?u=https://konsola.example&s=" + key, std::nullopt},
        {"plivok://reruvu?u=https://konsola.example&s=" + key, std::nullopt},
        {"vesmarick://Reruvu?u=https://konsola.example&s=" + key, std::nullopt},
    };
    for (const auto& [text, address] : cases) {
        const auto server = ServerLink::parse(QStringView(text));
        // Comparing presence first makes the next step sound: once server is known to be set,
        // address is set too and may be read.
        ASSERT_EQ(server.has_value(), address.has_value()) << text.toStdString();
        if (!server)
            continue;
        // The address keeps its written form, so a final slash is neither added nor removed.
        EXPECT_EQ(server->url.text(), *address) << text.toStdString();
        EXPECT_EQ(server->klucz, QByteArray::fromHex("000102030405060708090a0b0c0d0e0f"
                                                     "101112131415161718191a1b1c1d1e1f"));
    }
}

TEST(ServerLink, AMalformedConsoleLinkIsStillTheConsoles)
{
    // Scheme and host decide, and the two slashes are needed: without them reruvu is a path and
    // not a host. A missing key or an address that parse refuses changes nothing.
    const std::pair<QString, bool> cases[] = {
        {"vesmarick://reruvu", true},
        {"vesmarick://reruvu?s=" + key, true},
        {"vesmarick://reruvu?u=http://10.0.0.1&s=" + key, true},
        {"vesmarick://pair?k=abc", false},
        {"https://reruvu/", false},
        {"vesmarick:reruvu", false},
    };
    for (const auto& [text, console] : cases) {
        const auto url = UrlText::parse(text);
        ASSERT_TRUE(url) << text.toStdString();
        EXPECT_EQ(ServerLink::isConsoleLink(*url), console) << text.toStdString();
    }
    EXPECT_FALSE(ServerLink::parse(*UrlText::parse(QString("vesmarick://reruvu?s=") + key)));
}

TEST(ServerLink, PastedTextMayCarryBlanks)
{
    // The temporary string lives until the end of the full expression, so the view into it is
    // still valid during the parse.
    EXPECT_TRUE(ServerLink::parse(QStringView(QString("  \n") + link("u=https://k.example&s=" + key) + "\t\n")));
}

TEST(ReruvuSerwer, StoredFormRoundTripsAndNeedsBothMembers)
{
    const ReruvuSerwer server{*UrlText::parse(u"https://konsola.example/base/"), QByteArray(32, '\x07')};
    const auto json = server.toJson();
    // The exact text is pinned, including the escaped slashes and the order of members. Unlike in
    // the link, the key carries its padding: 32 bytes make 44 characters ending in "=".
    EXPECT_EQ(json,
              R"({"url":"https:\/\/konsola.example\/base\/","klucz":"BwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwc="})");
    EXPECT_EQ(ReruvuSerwer::fromJson(json), server);
    EXPECT_FALSE(ReruvuSerwer::fromJson(R"({"url":"https://k.example"})"));
    EXPECT_FALSE(ReruvuSerwer::fromJson("not json"));
    auto other = server;
    // Only the last of the 32 bytes changes, so a comparison that stopped early would miss it.
    other.klucz[31] = 8;
    EXPECT_NE(other, server);
}

} // namespace
} // namespace plivok
