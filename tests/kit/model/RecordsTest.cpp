/*
 * Covers four small records: the relay account, the name gift, the project folder and the code
 * agent. The first three are checked through their JSON, including what is refused, and the agent
 * through its raw values and display names. The tests share no state.
 */
#include "kit/model/CodeAgent.h"
#include "kit/model/NameGift.h"
#include "kit/model/ProjectFolder.h"
#include "kit/model/RelayAccount.h"

#include <gtest/gtest.h>

using namespace plivok;

TEST(RelayAccount, ReadsAndWritesBothKeys)
{
    // The unknown key is read past and is gone when the account is written again. The server text
    // comes back as it was given, with its capitals, port and path.
    const auto account =
        Json::decode<RelayAccount>(R"({"server":"https://Relay.Example:8443/x","token":"t0k3n","v":1})");
    EXPECT_EQ(account.server.text(), u"https://Relay.Example:8443/x");
    EXPECT_EQ(account.token, u"t0k3n");
    EXPECT_EQ(Json::encode(account), R"({"server":"https://Relay.Example:8443/x","token":"t0k3n"})");
    for (const char* json : {R"({"server":"https://r.example"})", R"({"token":"t"})",
                             R"({"server":"https://r example","token":"t"})", R"({"server":5,"token":"t"})"})
        EXPECT_THROW((void)Json::decode<RelayAccount>(json), JsonError) << json;
}

TEST(RelayAccount, Tokens)
{
    // Length must be 16 to 256. The last three tokens are 16 long, so it is the final character
    // alone that gets them refused.
    const std::pair<QString, bool> cases[] = {
        {QString(16, u'a'), true},         {QString(256, u'_'), true},        {QString(15, u'a'), false},
        {QString(257, u'a'), false},       {QString(15, u'a') + u'=', false}, {QString(15, u'a') + u'+', false},
        {QString(15, u'a') + u'ż', false},
    };
    for (const auto& [token, valid] : cases)
        EXPECT_EQ(RelayAccount::isToken(token), valid) << token.toStdString();
}

TEST(NameGift, ProofIsExactlySeventyTwoBytes)
{
    const NameGift gift{u"@ola"_qs, QByteArray(72, '\x07')};
    const auto json = Json::encode(gift);
    EXPECT_EQ(Json::decode<NameGift>(json), gift);
    // 72 bytes are 96 characters (the expected text comes from Python's base64 module); 71 bytes are 95.
    EXPECT_EQ(json, R"({"handle":"@ola","proof":")" + QByteArray("BwcH").repeated(24) + "\"}");
    // The text is valid Base64, so only a check of the decoded length can refuse it.
    const auto short71 =
        QByteArray(R"({"handle":"@ola","proof":")") + Base64Url::encode(QByteArray(71, 'x')).toUtf8() + "\"}";
    try {
        (void)Json::decode<NameGift>(short71);
        FAIL() << "a 71-byte proof was accepted";
    } catch (const JsonError& error) {
        EXPECT_EQ(error.path(), u"proof");
        EXPECT_EQ(error.which(), JsonError::Case::corrupted);
    }
}

TEST(ProjectFolder, DatesCountFromTwoThousandOne)
{
    // Unix second 978307200 is the start of 2001 in UTC, so the stored number is 0.
    const ProjectFolder folder{u"/home/ola/src/plivok"_qs, u"plivok"_qs, ReferenceTime::from(UnixTime{978307200})};
    EXPECT_EQ(Json::encode(folder), R"({"path":"/home/ola/src/plivok","display":"plivok","lastUsed":0})");
    EXPECT_EQ(Json::decode<ProjectFolder>(Json::encode(folder)), folder);
    // A date that was never set leaves the key out, which keeps it apart from the real date 0
    // above.
    EXPECT_EQ(Json::encode(ProjectFolder{u"/a"_qs, u"a"_qs, {}}), R"({"path":"/a","display":"a"})");
}

TEST(ProjectFolder, NameIsTheLastComponent)
{
    // A slash at the end is ignored, but the root has no last component and so gives its own path.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/ola/src/plivok", "plivok"},
        {"/home/ola/src/", "src"},
        {"/", "/"},
        {"relative", "relative"},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ((ProjectFolder{QString(path), {}, {}}.name()), QString(name)) << path;
}

TEST(CodeAgent, RawValuesAndNames)
{
    EXPECT_EQ(fromRawValue<CodeAgent>("claude"), CodeAgent::claude);
    EXPECT_EQ(fromRawValue<CodeAgent>("codex"), CodeAgent::codex);
    // An unknown agent gives no value rather than a default one.
    EXPECT_EQ(fromRawValue<CodeAgent>("gemini"), std::nullopt);
    // The order is part of the check, not just the members.
    EXPECT_EQ(allCases<CodeAgent>(), (std::array{CodeAgent::claude, CodeAgent::codex}));
    EXPECT_EQ(displayName(CodeAgent::claude), u"Claude Code");
    EXPECT_EQ(shortName(CodeAgent::claude), u"Claude");
    EXPECT_EQ(displayName(CodeAgent::codex), u"Codex");
}
