/*
 * Checks the JSON forms of CapsuleTerm and CapsuleCommand: defaults, accepted ranges, the errors
 * raised and the exact text written. A term is checked while it is decoded, so one with impossible
 * numbers or a bad id never comes out of the decoder. Ids have their own rule, which freshly made
 * ones must meet as well.
 */
#include "kit/model/CapsuleTerm.h"
#include "kit/model/CapsuleCommand.h"

#include <gtest/gtest.h>

#include <set>

using namespace plivok;

namespace {

// Turns the exception into a value, so that a table can hold both outcomes: no value means the
// term was accepted. Exceptions of other types pass through and fail the test.
std::optional<JsonError> failure(const QByteArray& json)
{
    try {
        (void)Json::decode<CapsuleTerm>(json);
    } catch (const JsonError& error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

TEST(CapsuleTerm, MissingKeysTakeTheirDefaults)
{
    const auto term = Json::decode<CapsuleTerm>(R"({"capsule":"abc","sit":true})");
    EXPECT_EQ(term.index, 0);
    EXPECT_EQ(term.count, 1);
    EXPECT_EQ(term.at, std::nullopt);
    EXPECT_EQ(term.since, std::nullopt);
    // An explicit null counts as a missing key. The instant is there because sit falls back to
    // false, and a term with neither would be refused.
    const auto nulls = Json::decode<CapsuleTerm>(R"({"capsule":"abc","at":5,"sit":null,"index":null,"count":null})");
    EXPECT_FALSE(nulls.sit);
    EXPECT_EQ(nulls.count, 1);
}

TEST(CapsuleTerm, RefusesTermsOutOfRange)
{
    // A term needs sit set or an instant above zero; with sit set, an instant of 0 does no harm.
    // The count runs from 1 to 1000 and the index from 0 to count - 1, so index 3 of 3 is out. A
    // negative since is fine.
    const std::pair<const char*, bool> cases[] = {
        {R"({"capsule":"abc"})", false},
        {R"({"capsule":"abc","at":0})", false},
        {R"({"capsule":"abc","at":-1})", false},
        {R"({"capsule":"abc","at":0,"sit":true})", true},
        {R"({"capsule":"abc","at":0.5})", true},
        {R"({"capsule":"abc","sit":true,"count":1000,"index":999})", true},
        {R"({"capsule":"abc","sit":true,"count":1001})", false},
        {R"({"capsule":"abc","sit":true,"count":0})", false},
        {R"({"capsule":"abc","sit":true,"count":3,"index":3})", false},
        {R"({"capsule":"abc","sit":true,"index":-1})", false},
        {R"({"capsule":"a.b","sit":true})", false},
        {R"({"capsule":"","sit":true})", false},
        {R"({"capsule":"abc","sit":true,"since":-5e12})", true},
    };
    for (const auto& [json, accepted] : cases) {
        const auto error = failure(json);
        EXPECT_EQ(!error, accepted) << json;
        // Whichever value is out of range, the error is the same and names the capsule, not the
        // offending key.
        if (error) {
            EXPECT_EQ(error->which(), JsonError::Case::corrupted) << json;
            EXPECT_EQ(error->path(), u"capsule") << json;
            EXPECT_EQ(error->description(), u"capsule term out of range") << json;
        }
    }
    // A missing or mistyped key is reported as such, apart from the range error. A count written
    // as 1.0 is a wrong type, although its value is whole.
    EXPECT_EQ(failure(R"({"sit":true})")->which(), JsonError::Case::missing);
    EXPECT_EQ(failure(R"({"capsule":"abc","sit":"yes"})")->which(), JsonError::Case::wrongType);
    EXPECT_EQ(failure(R"({"capsule":"abc","sit":true,"count":1.0})")->which(), JsonError::Case::wrongType);
}

TEST(CapsuleTerm, WritesInstantsOnlyWhenSet)
{
    // Unset instants are left out rather than written as null, while index is written even at its
    // default of 0.
    const auto bare = CapsuleTerm::make(u"abc"_qs, std::nullopt, true, 0, 2);
    EXPECT_EQ(Json::encode(bare), R"({"capsule":"abc","sit":true,"index":0,"count":2})");
    EXPECT_EQ(Json::decode<CapsuleTerm>(Json::encode(bare)), bare);

    const auto timed = CapsuleTerm::make(u"abc"_qs, UnixTime{1700000000.5}, false, 1, 2, UnixTime{1});
    EXPECT_EQ(Json::encode(timed), R"({"capsule":"abc","at":1700000000.5,"sit":false,"index":1,"count":2,"since":1})");
    EXPECT_EQ(timed.atDate(), UnixTime{1700000000.5});
    // Instants stay seconds since 1970 whatever the surrounding document does with its dates.
    EXPECT_EQ(Json::encode(timed, {.dates = Json::Dates::referenceSeconds}), Json::encode(timed));
}

TEST(CapsuleTerm, Ids)
{
    // An id has 1 to 64 characters. Letters outside ASCII, a letter with a combining accent, dots,
    // slashes, spaces and line ends are refused; hyphen, underscore, digits and both cases pass.
    const std::pair<QString, bool> cases[] = {
        {QString(64, u'a'), true}, {QString(65, u'a'), false}, {u""_qs, false},  {u"a.b"_qs, false},
        {u"a b"_qs, false},        {u"a/b"_qs, false},         {u"ą"_qs, false}, {u"A-b_9"_qs, true},
        {u"a\r\n"_qs, false},      {u"e\u0301"_qs, false},
    };
    for (const auto& [id, valid] : cases)
        EXPECT_EQ(CapsuleTerm::isValidID(id), valid) << id.toStdString();

    // The set's insert reports false for a repeat, so 50 new ids must all differ.
    std::set<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString id = CapsuleTerm::newID();
        EXPECT_EQ(id.size(), 32);
        EXPECT_TRUE(CapsuleTerm::isValidID(id));
        EXPECT_EQ(id, id.toLower());
        EXPECT_TRUE(seen.insert(id).second);
    }
}

TEST(CapsuleCommand, ReadsTheVerbUnderDo)
{
    // With no capsule key the field stays empty. The second command carries "x y", which is no
    // valid id: decoding a command does not check it.
    EXPECT_EQ(Json::decode<CapsuleCommand>(R"({"do":"list"})"), (CapsuleCommand{CapsuleCommand::Verb::list, {}}));
    EXPECT_EQ(Json::decode<CapsuleCommand>(R"({"do":"now","capsule":"x y"})"),
              (CapsuleCommand{CapsuleCommand::Verb::now, u"x y"_qs}));
    // The verb must sit under "do" and match in case; an unknown or missing one throws instead of
    // falling back to a default.
    for (const char* json : {R"({"verb":"list"})", R"({"do":"later"})", R"({"do":"List"})", R"({})"})
        EXPECT_THROW((void)Json::decode<CapsuleCommand>(json), JsonError) << json;
    // An empty capsule is left out of the JSON altogether.
    EXPECT_EQ(Json::encode(CapsuleCommand{CapsuleCommand::Verb::cancel, {}}), R"({"do":"cancel"})");
    EXPECT_EQ(Json::encode(CapsuleCommand{CapsuleCommand::Verb::now, u"c1"_qs}), R"({"do":"now","capsule":"c1"})");
}
