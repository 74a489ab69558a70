/*
 * Checks a URL type that keeps its text exactly as written and hands out views of its parts.
 * Parsing either yields a value or nothing, and the accessors then split that text without
 * changing case, escapes or ports. Decoding happens in the query items alone, and encoding where a
 * new path is put in.
 */
#include "base/UrlText.h"

#include <gtest/gtest.h>

using namespace plivok;

namespace {

// Throws on text that does not parse, so a mistyped URL fails its test by name instead of
// dereferencing an empty optional.
UrlText url(const char* text)
{
    auto parsed = UrlText::parse(QString::fromUtf8(text));
    if (!parsed)
        throw std::runtime_error(std::string("not a URL: ") + text);
    return *parsed;
}

} // namespace

TEST(UrlText, SplitsAsWritten)
{
    const auto u = url("HTTPS://user:pw@Relay.Example:8443/base/a%2Fb?x=1&y#Frag");
    EXPECT_EQ(u.text(), u"HTTPS://user:pw@Relay.Example:8443/base/a%2Fb?x=1&y#Frag");
    EXPECT_EQ(u.scheme(), u"HTTPS");
    EXPECT_EQ(u.userInfo(), u"user:pw");
    EXPECT_EQ(u.host(), u"Relay.Example");
    EXPECT_EQ(u.port(), 8443);
    EXPECT_EQ(u.path(), u"/base/a%2Fb");
    EXPECT_EQ(u.query(), u"x=1&y");
    EXPECT_EQ(u.fragment(), u"Frag");
    EXPECT_TRUE(u.isHttps());
}

TEST(UrlText, AbsentAndEmptyPartsDiffer)
{
    // The path is a plain string and is empty when missing; the other parts are optional and have
    // no value.
    const auto bare = url("https://relay.example");
    EXPECT_EQ(bare.path(), u"");
    EXPECT_EQ(bare.query(), std::nullopt);
    EXPECT_EQ(bare.fragment(), std::nullopt);
    EXPECT_EQ(bare.port(), std::nullopt);
    EXPECT_EQ(bare.userInfo(), std::nullopt);

    const auto empty = url("https://relay.example/?#");
    EXPECT_EQ(empty.query(), u"");
    EXPECT_EQ(empty.fragment(), u"");

    // The brackets belong to the URL syntax, so the host comes back without them.
    const auto ipv6 = url("https://[::1]:443/");
    EXPECT_EQ(ipv6.host(), u"::1");
    EXPECT_EQ(ipv6.port(), 443);

    // Without "//" there is no host, and all that follows the colon is path.
    const auto link = url("vesmarick:pair");
    EXPECT_EQ(link.scheme(), u"vesmarick");
    EXPECT_EQ(link.host(), std::nullopt);
    EXPECT_EQ(link.path(), u"pair");
}

TEST(UrlText, IsNeverNormalised)
{
    EXPECT_NE(url("https://EXAMPLE.com:443/a/../b"), url("https://example.com/b"));
    EXPECT_NE(url("https://example.com/%7e"), url("https://example.com/~"));
    EXPECT_EQ(url("https://example.com/x"), url("https://example.com/x"));
}

TEST(UrlText, HttpsNeedsTheSchemeAndAHost)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://relay.example/", true}, {"hTTps://relay.example", true}, {"http://relay.example/", false},
        {"https:///path", false},         {"https:relay.example", false},  {"/relative/path", false},
    };
    for (const auto& [text, https] : cases)
        EXPECT_EQ(url(text).isHttps(), https) << text;
}

TEST(UrlText, RefusesWhatIsNoUrl)
{
    // The rows sit close to what is accepted: 65536 is one past the highest port, and "%4" is an
    // escape cut short.
    const char* refused[] = {
        "",
        "https://relay example/",
        "https://relay.example/ä",
        "https://relay.example:65536/",
        "https://relay.example:12a/",
        "https://relay.example/%zz",
        "https://relay.example/%4",
        "https://relay.example/[x]",
        "https://[::1/",
        "https://relay.example/#a#b",
        "https://relay.example/\n",
        "https://relay.example/\"",
    };
    for (const char* text : refused)
        EXPECT_FALSE(UrlText::parse(QString::fromUtf8(text))) << text;
}

TEST(UrlText, QueryItemsAreDecoded)
{
    // A bare plus stays a plus, so "a%2Bb+c" reads "a+b+c"; "%C5%BC" is one letter in UTF-8.
    const auto link = url("vesmarick://pair?k=a%2Bb+c&n=Mac%20mini%20%C5%BC&i&m=&k=second");
    const std::vector<UrlText::QueryItem> expected = {
        {u"k"_qs, u"a+b+c"_qs}, {u"n"_qs, u"Mac mini ż"_qs}, {u"i"_qs, std::nullopt},
        {u"m"_qs, u""_qs},      {u"k"_qs, u"second"_qs},
    };
    EXPECT_EQ(link.queryItems(), expected);
    // The first of two equal names wins. An item without "=" gives no value, just like a name that
    // is absent.
    EXPECT_EQ(link.queryValue(u"k"), u"a+b+c");
    EXPECT_EQ(link.queryValue(u"i"), std::nullopt);
    EXPECT_EQ(link.queryValue(u"K"), std::nullopt);
}

TEST(UrlText, ReplacingThePathDropsQueryAndFragment)
{
    const std::pair<const char*, const char*> cases[] = {
        {"https://relay.example:8443/base/?q=1#f", "https://relay.example:8443/api/share"},
        {"https://u@relay.example", "https://u@relay.example/api/share"},
        {"HTTPS://Relay.Example/x", "HTTPS://Relay.Example/api/share"},
    };
    for (const auto& [base, expected] : cases)
        EXPECT_EQ(url(base).replacingPath(u"/api/share").text(), QString(expected)) << base;
    // The new path is escaped on the way in, or its question mark would start a query.
    EXPECT_EQ(url("https://r.example").replacingPath(u"/a b?").text(), u"https://r.example/a%20b%3F");
}
