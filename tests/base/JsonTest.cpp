/*
 * Exercises JSON decoding and encoding through small records declared here. Each record lists its
 * members once, in a static json() function, and both directions work from that list. The tests
 * vary the document or the options and compare either the resulting record, the exact bytes
 * written, or the case and path of the JsonError. Refusals usually go through a helper that turns
 * the exception into a value. The last test swaps in a codec that handles a whole field, absence
 * included.
 */
#include "base/Json.h"

#include <gtest/gtest.h>

#include <limits>

using namespace plivok;

namespace {

enum class Shade { light, darkBlue };

// The parameter is unnamed because only its type counts, to select this overload. The spelling in
// JSON is independent of the enumerator: darkBlue is written "dark-blue", and "darkBlue" is
// refused as corrupted.
constexpr auto rawValues(Shade)
{
    using namespace std::string_view_literals;
    return std::array{std::pair{Shade::light, "light"sv}, std::pair{Shade::darkBlue, "dark-blue"sv}};
}

struct Span {
    std::int64_t index = 0;
    std::int64_t count = 0;
    std::uint64_t bytes = 0;

    static auto json()
    {
        return Json::fields(Json::field("index", &Span::index), Json::field("count", &Span::count),
                            Json::field("bytes", &Span::bytes));
    }
    // Holds a rule that spans two members and so cannot be checked field by field. The key named
    // in the refusal is joined to the path of the enclosing field, which is how a bad span in
    // Sample is reported at "span.count".
    std::optional<Json::Refusal> jsonRefusal() const
    {
        // Accepts 0 <= index < count, so count is at least 1 in any accepted span. Index 1 with
        // count 1 is already refused.
        if (index < 0 || index >= count)
            return Json::Refusal{"count", QStringLiteral("span out of range")};
        return std::nullopt;
    }
    friend bool operator==(const Span&, const Span&) = default;
};

// Brings together the field kinds and the ways a field may be absent. An initialiser does not make
// a key optional: bytes in Span starts at 0, yet a document without it is refused as missing.
struct Sample {
    QString name;
    Shade shade = Shade::light;
    std::uint64_t size = 0;
    std::optional<bool> flag;
    std::optional<Span> span;
    std::vector<QString> tags;
    bool sit = false;
    bool asks = true;
    QByteArray key;
    std::optional<ReferenceTime> at;

    static auto json()
    {
        // The order here is the order of the output. An optional member reads both absence and
        // null as empty; orDefault supplies a value for an absent key; lenient also covers a value
        // of the wrong type. base64url(3) demands exactly three decoded bytes, so "Zm9v" passes
        // and the two bytes of "Zm8" do not.
        return Json::fields(Json::field("name", &Sample::name), Json::field("shade", &Sample::shade),
                            Json::field("size", &Sample::size), Json::field("flag", &Sample::flag),
                            Json::field("span", &Sample::span), Json::field("tags", &Sample::tags).orDefault({}),
                            Json::field("sit", &Sample::sit).orDefault(false),
                            Json::field("asks", &Sample::asks).lenient(true),
                            Json::field("key", &Sample::key, Json::base64url(3)), Json::field("at", &Sample::at));
    }
    friend bool operator==(const Sample&, const Sample&) = default;
};

// One member for each numeric type under test, so that limits can be probed separately.
struct Numbers {
    std::int64_t signedValue = 0;
    std::uint64_t unsignedValue = 0;
    std::int32_t small = 0;
    double real = 0;

    static auto json()
    {
        return Json::fields(Json::field("s", &Numbers::signedValue), Json::field("u", &Numbers::unsignedValue),
                            Json::field("small", &Numbers::small), Json::field("real", &Numbers::real));
    }
};

// Has member names of two words, which is what the snake case option needs to show its effect,
// beside a one-word name that stays the same.
struct Reply {
    UnixTime expiresAt;
    std::optional<std::int64_t> afterUpload;
    std::optional<UrlText> server;

    static auto json()
    {
        return Json::fields(Json::field("expiresAt", &Reply::expiresAt),
                            Json::field("afterUpload", &Reply::afterUpload), Json::field("server", &Reply::server));
    }
};

// Two time types with different epochs: zero in ReferenceTime is 978307200 in UnixTime.
struct Stamps {
    ReferenceTime made;
    UnixTime seen;
    static auto json() { return Json::fields(Json::field("made", &Stamps::made), Json::field("seen", &Stamps::seen)); }
};

// Copies up to the first NUL, so a document passed through here cannot contain one.
QByteArray text(const char* json)
{
    return QByteArray(json);
}

// Empty means that the document was accepted. T cannot be deduced from the arguments and must be
// named by the caller. Only JsonError is turned into a value; anything else propagates and fails
// the test.
template <class T>
std::optional<JsonError> failure(const QByteArray& json, const Json::Options& options = {})
{
    try {
        (void)Json::decode<T>(json, options);
    } catch (const JsonError& error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

TEST(Json, ReadsARecord)
{
    // Every value differs from the member's initial one, so a field that was silently skipped
    // would show up below. The key "Zm9v" is the base64url form of "foo".
    const auto sample = Json::decode<Sample>(text(R"({"name":"a/b","shade":"dark-blue","size":7,"flag":true,
        "span":{"index":1,"count":2,"bytes":9},"tags":["x","y"],"sit":true,"asks":false,"key":"Zm9v","at":0.5})"));
    EXPECT_EQ(sample.name, u"a/b");
    EXPECT_EQ(sample.shade, Shade::darkBlue);
    EXPECT_EQ(sample.size, 7u);
    EXPECT_EQ(sample.flag, true);
    EXPECT_EQ(sample.span, (Span{1, 2, 9}));
    EXPECT_EQ(sample.tags, (std::vector<QString>{u"x"_qs, u"y"_qs}));
    EXPECT_TRUE(sample.sit);
    EXPECT_FALSE(sample.asks);
    EXPECT_EQ(sample.key, "foo");
    EXPECT_EQ(sample.at, ReferenceTime{0.5});
}

TEST(Json, AbsenceNullAndUnknownKeys)
{
    // Three situations in one document: null for the optional members, no key at all for tags, sit
    // and asks, and an unknown key, "extra", which has to be ignored.
    const auto sample = Json::decode<Sample>(
        text(R"({"name":"n","shade":"light","size":0,"flag":null,"span":null,"key":"Zm9v","at":null,"extra":[1]})"));
    EXPECT_EQ(sample.flag, std::nullopt);
    EXPECT_EQ(sample.span, std::nullopt);
    EXPECT_EQ(sample.at, std::nullopt);
    EXPECT_TRUE(sample.tags.empty());
    EXPECT_FALSE(sample.sit);
    EXPECT_TRUE(sample.asks);
}

TEST(Json, LenientFieldsTakeTheirFallbackForAnythingUnreadable)
{
    // The first row matters most: a readable false must survive, or a decoder that always returned
    // the fallback would pass. The row with "x" leaves the key out altogether.
    const std::pair<const char*, bool> cases[] = {
        {R"("asks":false)", false}, {R"("asks":true)", true}, {R"("asks":"no")", true},
        {R"("asks":0)", true},      {R"("asks":null)", true}, {R"("x":0)", true},
    };
    for (const auto& [member, expected] : cases) {
        const QByteArray json = QByteArray(R"({"name":"n","shade":"light","size":0,"key":"Zm9v",)") + member + "}";
        EXPECT_EQ(Json::decode<Sample>(json).asks, expected) << member;
    }
}

TEST(Json, RefusesWithTheCaseAndThePath)
{
    using Case = JsonError::Case;
    struct Row {
        const char* json;
        Case which;
        const char* path;
    };
    // The base has no name, so that a row can leave it out too: misspelling it as "nam" gives
    // missing, with the extra key ignored.
    const char* base = R"("shade":"light","size":0,"key":"Zm9v")";
    // A key given twice keeps its last value, so each row's members override the base.
    const auto with = [&](const char* members) { return QByteArray("{") + base + "," + members + "}"; };
    // wrongType means the value is not of the kind the field reads; corrupted means the kind is
    // right but the value is not allowed. For size, -1 is an integer out of range and so
    // corrupted, while 1.5, 1e3 and 18446744073709551616, one past the largest 64-bit value, do
    // not count as integers. Paths join members with a dot and number array elements from zero, so
    // the 2 in ["a",2] is at "tags[1]".
    const Row rows[] = {
        {R"("name":5)", Case::wrongType, "name"},
        {R"("name":null)", Case::wrongType, "name"},
        {R"("nam":"x")", Case::missing, "name"},
        {R"("name":"x","size":-1)", Case::corrupted, "size"},
        {R"("name":"x","size":1.5)", Case::wrongType, "size"},
        {R"("name":"x","size":1e3)", Case::wrongType, "size"},
        {R"("name":"x","size":18446744073709551616)", Case::wrongType, "size"},
        {R"("name":"x","size":"7")", Case::wrongType, "size"},
        {R"("name":"x","shade":"darkBlue")", Case::corrupted, "shade"},
        {R"("name":"x","flag":"true")", Case::wrongType, "flag"},
        {R"("name":"x","span":{"index":1,"count":1,"bytes":0})", Case::corrupted, "span.count"},
        {R"("name":"x","span":{"index":0,"count":1})", Case::missing, "span.bytes"},
        {R"("name":"x","span":[])", Case::wrongType, "span"},
        {R"("name":"x","tags":["a",2])", Case::wrongType, "tags[1]"},
        {R"("name":"x","tags":["a",null])", Case::wrongType, "tags[1]"},
        {R"("name":"x","key":"Zm9v=")", Case::corrupted, "key"},
        {R"("name":"x","key":"Zm8")", Case::corrupted, "key"},
        {R"("name":"x","at":"2001-01-01")", Case::wrongType, "at"},
    };
    for (const auto& row : rows) {
        const auto error = failure<Sample>(with(row.json));
        // Stops the test before an empty optional is dereferenced below.
        ASSERT_TRUE(error) << row.json;
        EXPECT_EQ(error->which(), row.which) << row.json;
        EXPECT_EQ(error->path(), QString(row.path)) << row.json;
    }
    // Index 2 with count 1 breaks the span's own rule, and the text written in jsonRefusal must
    // come through as the description.
    const auto refused = failure<Sample>(with(R"("name":"x","span":{"index":2,"count":1,"bytes":0})"));
    EXPECT_EQ(refused->description(), u"span out of range");
}

TEST(Json, RefusesWhatIsNotOneJsonValue)
{
    // Besides broken syntax these cover text after a complete value, a lone surrogate, a byte that
    // is not UTF-8, a number too large for a double, and the comment and NaN extensions that JSON
    // does not have.
    const char* cases[] = {"",         "nul",   "{", R"({"name":)", "{} x", "[1,]", "{'a':1}", "\"\\ud800\"",
                           "\"\xff\"", "1e999", "-", "/* */{}",     "NaN"};
    for (const char* json : cases) {
        // Json::Value puts no demand on the type, so a refusal here can only concern the text
        // itself.
        const auto error = failure<Json::Value>(text(json));
        ASSERT_TRUE(error) << json;
        EXPECT_EQ(error->which(), JsonError::Case::malformed) << json;
    }
    // Well-formed documents of the wrong kind are a different case from malformed ones. A
    // top-level null is accepted when the target is an optional.
    EXPECT_EQ(failure<Sample>(text("[]"))->which(), JsonError::Case::wrongType);
    EXPECT_EQ(failure<Sample>(text("null"))->which(), JsonError::Case::wrongType);
    EXPECT_EQ(Json::decode<std::optional<Span>>(text("null")), std::nullopt);
}

TEST(Json, IntegersAreExactOverSixtyFourBits)
{
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so real comes back as ...992. The
    // integer members must stay exact up to their limits.
    const auto numbers = Json::decode<Numbers>(
        text(R"({"s":-9223372036854775808,"u":18446744073709551615,"small":-2147483648,"real":9007199254740993})"));
    EXPECT_EQ(numbers.signedValue, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(numbers.unsignedValue, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(numbers.small, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(Json::encode(numbers),
              R"({"s":-9223372036854775808,"u":18446744073709551615,"small":-2147483648,"real":9007199254740992})");

    // The same number in the integer members would lose its last digit if decoding passed through
    // a double.
    const auto big = Json::decode<Numbers>(text(R"({"s":9007199254740993,"u":9007199254740993,"small":0,"real":0})"));
    EXPECT_EQ(big.signedValue, 9007199254740993);
    EXPECT_EQ(big.unsignedValue, 9007199254740993u);

    // Each row takes one member a single step past its range: 2^63 for the signed one, -1 for the
    // unsigned one and 2^31 for the 32-bit one. These still read as integers, hence corrupted and
    // not wrongType.
    const char* refused[] = {
        R"({"s":9223372036854775808,"u":0,"small":0,"real":0})",
        R"({"s":0,"u":-1,"small":0,"real":0})",
        R"({"s":0,"u":0,"small":2147483648,"real":0})",
    };
    for (const char* json : refused)
        EXPECT_EQ(failure<Numbers>(text(json))->which(), JsonError::Case::corrupted) << json;
}

TEST(Json, WritesCompactlyInDeclarationOrder)
{
    Sample sample;
    // Covers the escaping rules at once: the non-ASCII letter is written as raw UTF-8 and the
    // slash is left alone, while the quote, the newline and the control character are escaped.
    sample.name = u"ż/\"\n\x01"_qs;
    sample.size = 3;
    sample.key = "foo";
    // The empty optionals flag, span and at leave no key behind, whereas the empty tags list is
    // still written as [].
    EXPECT_EQ(Json::encode(sample),
              "{\"name\":\"\xc5\xbc/\\\"\\n\\u0001\",\"shade\":\"light\",\"size\":3,\"tags\":[],\"sit\":false,"
              "\"asks\":true,\"key\":\"Zm9v\"}");

    // Index 0 of 1 satisfies the span's rule, which the round trip at the end depends on, since
    // decoding checks it.
    sample.span = Span{0, 1, 5};
    sample.at = ReferenceTime{0};
    sample.flag = false;
    // Sorting reaches into nested objects too: the span is written as bytes, count, index.
    const Json::Options sorted{.sortedKeys = true};
    EXPECT_EQ(
        Json::encode(sample, sorted),
        "{\"asks\":true,\"at\":0,\"flag\":false,\"key\":\"Zm9v\",\"name\":\"\xc5\xbc/\\\"\\n\\u0001\","
        "\"shade\":\"light\",\"sit\":false,\"size\":3,\"span\":{\"bytes\":5,\"count\":1,\"index\":0},\"tags\":[]}");
    EXPECT_EQ(Json::decode<Sample>(Json::encode(sample, sorted)), sample);
}

TEST(Json, NumbersAreWrittenAsOtherPlatformsDo)
{
    // Whole doubles carry no ".0", and exponents have a sign and at least two digits, as in 1e-07.
    const std::pair<double, const char*> cases[] = {
        {0.0, "0"}, {86400.5, "86400.5"}, {-3.0, "-3"}, {0.1, "0.1"}, {1e-7, "1e-07"}, {1e20, "1e+20"},
    };
    for (const auto& [number, expected] : cases)
        EXPECT_EQ(Json::encode(number), QByteArray(expected)) << number;
    // JSON has no spelling for infinity or NaN, so encoding has to throw instead of writing
    // something unreadable.
    EXPECT_THROW((void)Json::encode(std::numeric_limits<double>::infinity()), JsonError);
    EXPECT_THROW((void)Json::encode(std::nan("")), JsonError);
}

TEST(Json, SnakeCaseReplies)
{
    const Json::Options snake{.keys = Json::Keys::snakeCase};
    const auto reply =
        Json::decode<Reply>(text(R"({"expires_at":86400.5,"after_upload":3,"server":"https://r.example/x?y"})"), snake);
    EXPECT_EQ(reply.expiresAt.seconds, 86400.5);
    EXPECT_EQ(reply.afterUpload, 3);
    EXPECT_EQ(reply.server->text(), u"https://r.example/x?y");
    // With the option set, the declared spelling and the upper-case one are still accepted on
    // reading; only writing is bound to a single form.
    EXPECT_EQ(Json::decode<Reply>(text(R"({"expiresAt":1})"), snake).expiresAt.seconds, 1);
    EXPECT_EQ(Json::decode<Reply>(text(R"({"EXPIRES_AT":2})"), snake).expiresAt.seconds, 2);
    EXPECT_EQ(Json::encode(reply, snake),
              R"({"expires_at":86400.5,"after_upload":3,"server":"https://r.example/x?y"})");
    // Without the option the snake case key is merely unknown, so the required member counts as
    // missing.
    EXPECT_EQ(failure<Reply>(text(R"({"expires_at":1})"))->which(), JsonError::Case::missing);
    EXPECT_EQ(failure<Reply>(text(R"({"expiresAt":1,"server":"not a url"})"))->path(), u"server");
}

TEST(Json, EachTimeKeepsItsEpochUnlessTheDocumentSaysOtherwise)
{
    // With no option each type writes its own number. The options then put both on one epoch by
    // adding or subtracting 978307200, so the second stamp becomes 0.75 in reference seconds. The
    // whole-seconds form drops the .75 and does not round up.
    const Stamps stamps{ReferenceTime{0}, UnixTime{978307200.75}};
    EXPECT_EQ(Json::encode(stamps), R"({"made":0,"seen":978307200.75})");
    EXPECT_EQ(Json::encode(stamps, {.dates = Json::Dates::unixSeconds}), R"({"made":978307200,"seen":978307200.75})");
    EXPECT_EQ(Json::encode(stamps, {.dates = Json::Dates::unixWholeSeconds}), R"({"made":978307200,"seen":978307200})");
    EXPECT_EQ(Json::encode(stamps, {.dates = Json::Dates::referenceSeconds}), R"({"made":0,"seen":0.75})");

    // Decoding applies the same shift in reverse: 978307201 - 978307200 leaves 1 for made, while
    // seen is already in Unix seconds and stays 1.5.
    const auto back =
        Json::decode<Stamps>(text(R"({"made":978307201,"seen":1.5})"), {.dates = Json::Dates::unixSeconds});
    EXPECT_EQ(back.made.seconds, 1);
    EXPECT_EQ(back.seen.seconds, 1.5);
}

TEST(Json, DeepNestingIsRefusedBeforeParsing)
{
    // Depth 2 gives [[]]. The limit lies between 64 and 65; the million levels check that refusing
    // does not itself cost stack for each level.
    const auto nested = [](int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
    EXPECT_NO_THROW((void)Json::parse(nested(64)));
    EXPECT_EQ(failure<Json::Value>(nested(65))->which(), JsonError::Case::tooDeep);
    EXPECT_EQ(failure<Json::Value>(nested(1'000'000))->which(), JsonError::Case::tooDeep);
    // Brackets inside strings do not count.
    EXPECT_NO_THROW((void)Json::parse("[\"" + QByteArray(1000, '[') + "\\\"\"]"));
}

namespace {

/// Sees absence itself: an absent "note" reads as the empty text, and the empty text is left out.
struct NoteCodec {
    // A null pointer means the key is absent. A JSON null is a value that is present, is not a
    // string, and is therefore refused.
    QString readField(const Json::Value* value, Json::Reader& reader) const
    {
        if (value == nullptr)
            return {};
        if (!value->is_string())
            reader.fail(JsonError::Case::wrongType);
        return QString::fromStdString(value->get<std::string>());
    }
    // Returning nullopt leaves the key out. It mirrors readField, so an empty note survives a
    // round trip although nothing is written for it.
    std::optional<Json::Value> writeField(const QString& note, const Json::Writer&) const
    {
        if (note.isEmpty())
            return std::nullopt;
        return note.toStdString();
    }
};

struct Noted {
    std::int64_t n = 0;
    QString note;
    static auto json()
    {
        return Json::fields(Json::field("n", &Noted::n), Json::field("note", &Noted::note, NoteCodec{}));
    }
    friend bool operator==(const Noted&, const Noted&) = default;
};

} // namespace

TEST(Json, AFieldCodecNeedsNoValueCodec)
{
    // Even without the key the codec is consulted, and it yields the empty text where an ordinary
    // text field would be refused as missing.
    EXPECT_EQ(Json::decode<Noted>(R"({"n":1})"), (Noted{1, {}}));
    EXPECT_EQ(Json::decode<Noted>(R"({"n":1,"note":"x"})"), (Noted{1, "x"}));
    EXPECT_EQ(Json::encode(Noted{2, {}}), R"({"n":2})");
    EXPECT_EQ(Json::encode(Noted{2, "y"}), R"({"n":2,"note":"y"})");
    EXPECT_THROW((void)Json::decode<Noted>(R"({"n":1,"note":3})"), JsonError);
}
