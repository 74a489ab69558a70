/*
 * Checks which texts are read as an enrollment, the address of a relay server with its token.
 * RelayEnrollment::fromText yields both values or nothing, so one table pairs texts with the
 * expected values and the other lists texts that must give nullopt.
 */
#include "kit/relay/RelayEnrollment.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

TEST(RelayEnrollment, AcceptsHttpsServersWithAToken)
{
    // Scheme and host match in either letter case, blanks around the text are dropped, and the
    // path and unknown items such as x=1 are ignored. Values are percent-decoded, so t%20k gives
    // "t k", while the server's text keeps its capitals.
    const struct {
        const char* text;
        const char* server;
        const char* token;
    } cases[] = {
        {"vesmarick://relay?u=https%3A%2F%2Fr.example&t=abc", "https://r.example", "abc"},
        {"  \n\tvesmarick://relay?u=https://r.example&t=abc\r\n ", "https://r.example", "abc"},
        {"VESMARICK://RELAY?u=https://r.example&t=abc", "https://r.example", "abc"},
        {"vesmarick://relay/any/path?t=t%20k&x=1&u=HTTPS://R.example:444/Base?q=1", "HTTPS://R.example:444/Base?q=1",
         "t k"},
        // Only the first item of each name counts.
        {"vesmarick://relay?u=https://a.example&t=first&t=&u=http://b.example", "https://a.example", "first"},
    };
    for (const auto& c : cases) {
        const auto enrollment = RelayEnrollment::fromText(QString::fromUtf8(c.text));
        ASSERT_TRUE(enrollment) << c.text;
        EXPECT_EQ(enrollment->server.text().toStdString(), c.server);
        EXPECT_EQ(enrollment->token.toStdString(), c.token);
    }
}

TEST(RelayEnrollment, RefusesEverythingElse)
{
    // An empty first t is not rescued by a later one, item names are case-sensitive, and a raw
    // blank inside the text is refused although %20 is accepted. Rows escaped twice decode to a
    // host that still holds escapes, which must be refused as well.
    const char* cases[] = {
        "vesmarick://relay?u=http://r.example&t=abc",
        "vesmarick://relay?u=ftp://r.example&t=abc",
        "vesmarick://relay?u=https://r.example",
        "vesmarick://relay?u=https://r.example&t=",
        "vesmarick://relay?u=https://r.example&t",
        "vesmarick://relay?u=https://r.example&t=&t=later",
        "vesmarick://relay?U=https://r.example&T=abc",
        "vesmarick://relay?t=abc",
        "vesmarick://relay?u&t=abc",
        "vesmarick://relay?u=r.example&t=abc",
        "vesmarick://relay?u=https:///path&t=abc",
        "vesmarick://other?u=https://r.example&t=abc",
        "vesmarick:relay?u=https://r.example&t=abc",
        "https://relay?u=https://r.example&t=abc",
        "//relay?u=https://r.example&t=abc",
        "vesmarick://relay?u=https://r%E2%80%8B.example&t=abc",     // zero-width space, escaped once
        "vesmarick://relay?u=https://r%25E2%2580%258B.example&t=a", // and twice
        "vesmarick://relay?u=https://r%25E2%2580%25AE.example&t=a", // a right-to-left override
        "vesmarick://relay?u=https://r.example&t=abc def",
        "",
    };
    for (const char* text : cases)
        EXPECT_EQ(RelayEnrollment::fromText(QString::fromUtf8(text)), std::nullopt) << text;
}

} // namespace
} // namespace plivok
