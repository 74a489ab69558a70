/*
 * Turns text into JSON values and back, and does the checked conversions that the codecs rest on.
 * Reading starts in parse, which measures the nesting before it builds a value; the detail
 * functions then check the type and range of a Value before handing its content on. Writing runs
 * the other way: codecs build a Value, and dump walks it recursively, appending to one byte array.
 * The Reader carries the options and the path of the current place, so a failure while reading
 * names where it arose, while parse and the writers throw with an empty path.
 */
#include "base/Json.h"

#include "base/Checked.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace plivok {
namespace {

// The switch has no default, so a compiler can warn when a new case is added without its text.
std::string describe(JsonError::Case which)
{
    switch (which) {
    case JsonError::Case::malformed:
        return "malformed JSON";
    case JsonError::Case::tooDeep:
        return "JSON nested too deeply";
    case JsonError::Case::missing:
        return "missing key";
    case JsonError::Case::wrongType:
        return "wrong JSON type";
    case JsonError::Case::corrupted:
        return "value refused";
    case JsonError::Case::unencodable:
        return "value cannot be written as JSON";
    }
    // Reached only by a value that is none of the enumerators.
    return "JSON error";
}

/// The deepest nesting of arrays and objects, counted without building anything; stops past `limit`.
int depthOf(QByteArrayView text, int limit)
{
    // For [[1],{"a":[2]}] the depth runs 1, 2, 1, 2, 3, 2, 1, 0, so the answer is 3.
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        // Brackets inside a string are text and must not count. The escape flag covers one
        // character, so in "a\"[" the escaped quote does not end the string and the bracket stays
        // uncounted, while in "a\\" the second backslash is used up and the last quote does end
        // it.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The return just below bounds the work on hostile nesting: with a limit of 2, the
            // third opening bracket ends the scan with 3, however long the text is.
            deepest = std::max(deepest, ++depth);
            if (deepest > limit)
                return deepest;
        } else if (c == ']' || c == '}') {
            // Closers without openers take the depth below zero. That does no harm to the limit,
            // since the parser stops at the first such closer and the text is refused as
            // malformed.
            --depth;
        }
    }
    return deepest;
}

// Appends the text as a quoted JSON string. What JSON requires to be escaped is escaped, with the
// short form where there is one; the rest, including "/", is copied byte by byte.
void writeEscaped(QByteArray& out, const std::string& text)
{
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                static constexpr char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[(c >> 4) & 0xF];
                out += hex[c & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void writeNumber(QByteArray& out, double number)
{
    // Whole numbers are written without a fraction, as other platforms do: 0, not 0.0.
    if (std::trunc(number) == number && std::fabs(number) < 9007199254740992.0) {
        // The bound above keeps the cast within qint64 and in the range where a double holds each
        // whole number exactly. Negative zero also comes here and is written as 0.
        out += QByteArray::number(static_cast<qint64>(number));
        return;
    }
    // Without a precision, to_chars gives the shortest text that reads back as the same double:
    // 0.1 stays 0.1, and 1e300 becomes 1e+300. Such text is at most 24 characters long, so the
    // buffer holds it.
    char buffer[32];
    const auto [end, error] = std::to_chars(std::begin(buffer), std::end(buffer), number);
    out.append(buffer, end - buffer);
}

// Calls itself for the items of arrays and objects, so the stack grows with the nesting of the
// value. The sorted flag is handed down, so the order holds at all levels.
void writeValue(QByteArray& out, const Json::Value& value, bool sorted)
{
    using Type = Json::Value::value_t;
    switch (value.type()) {
    case Type::null:
    case Type::discarded:
        out += "null";
        return;
    case Type::boolean:
        out += value.get<bool>() ? "true" : "false";
        return;
    case Type::number_integer:
        out += QByteArray::number(static_cast<qint64>(value.get<std::int64_t>()));
        return;
    case Type::number_unsigned:
        out += QByteArray::number(static_cast<quint64>(value.get<std::uint64_t>()));
        return;
    case Type::number_float:
        writeNumber(out, value.get<double>());
        return;
    case Type::string:
        writeEscaped(out, value.get_ref<const std::string&>());
        return;
    // JSON has no binary type; codecs turn bytes into base64 strings before they get here.
    case Type::binary:
        out += "null";
        return;
    case Type::array: {
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first)
                out += ',';
            first = false;
            writeValue(out, item, sorted);
        }
        out += ']';
        return;
    }
    case Type::object: {
        // Pointers to the keys and values are gathered so that sorting moves pointers, not whole
        // subtrees. They stay valid because the value is const and not changed during the walk.
        std::vector<std::pair<const std::string*, const Json::Value*>> members;
        members.reserve(value.size());
        for (auto it = value.begin(); it != value.end(); ++it)
            members.emplace_back(&it.key(), &it.value());
        // The order is by the bytes of the keys, so "Z" comes before "a". Unsorted, members come
        // in the order the Value iterates them.
        if (sorted)
            std::sort(members.begin(), members.end(), // keys of one object are distinct
                      [](const auto& a, const auto& b) { return *a.first < *b.first; });
        out += '{';
        bool first = true;
        for (const auto& [key, item] : members) {
            if (!first)
                out += ',';
            first = false;
            writeEscaped(out, *key);
            out += ':';
            writeValue(out, *item, sorted);
        }
        out += '}';
        return;
    }
    }
}

// ASCII only and independent of the locale, so bytes of multi-byte UTF-8 characters pass through
// unchanged; the same goes for the two helpers below.
char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

bool isUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

/// "expires_at" as "expiresAt"; leading and trailing underscores stay, a key without inner ones is kept.
std::string fromSnakeCase(std::string_view key)
{
    const auto first = key.find_first_not_of('_');
    // A key made of underscores alone, or an empty one, has no words and is returned as it is.
    if (first == std::string_view::npos)
        return std::string(key);
    const auto last = key.find_last_not_of('_');
    const std::string_view inner = key.substr(first, last - first + 1);
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (start <= inner.size()) {
        const auto end = inner.find('_', start);
        const auto word = inner.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Doubled underscores give empty words, which are dropped: "created__at" becomes
        // "createdAt".
        if (!word.empty())
            words.push_back(word);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    // With one word there is nothing to join, and the early return also keeps its capitals:
    // "userID" stays "userID", whereas "USER_ID" goes on and becomes "userId".
    if (words.size() < 2)
        return std::string(key);
    // The outer underscores are put back around the joined words: "_created_at_" becomes
    // "_createdAt_".
    std::string out(key.substr(0, first));
    for (std::size_t i = 0; i < words.size(); ++i) {
        for (std::size_t j = 0; j < words[i].size(); ++j)
            out += (i > 0 && j == 0) ? upper(words[i][j]) : lower(words[i][j]);
    }
    out += key.substr(last + 1);
    return out;
}

/// "expiresAt" as "expires_at", and "sourceURL" as "source_url".
std::string toSnakeCase(std::string_view key)
{
    std::string out;
    out.reserve(key.size() + 4);
    for (std::size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        if (isUpper(c) && i > 0) {
            // An underscore goes before a capital that follows a lower-case letter or digit, or
            // before the last capital of a run when a new word starts there. In "sourceURLPath"
            // the U satisfies the first test and the P the second, giving "source_url_path". A
            // capital at the very start gets none.
            const bool afterLower = !isUpper(key[i - 1]) && key[i - 1] != '_';
            const bool endsAcronym =
                isUpper(key[i - 1]) && i + 1 < key.size() && !isUpper(key[i + 1]) && key[i + 1] != '_';
            if (afterLower || endsAcronym)
                out += '_';
        }
        out += lower(c);
    }
    return out;
}

} // namespace

// Builds the message once, leaving out empty parts, for example "value refused at items[2].name:
// out of range".
JsonError::JsonError(Case which, QString path, QString description)
    : which_(which), path_(std::move(path)), description_(std::move(description))
{
    what_ = describe(which_);
    if (!path_.isEmpty())
        what_ += " at " + path_.toStdString();
    if (!description_.isEmpty())
        what_ += ": " + description_.toStdString();
}

namespace Json {

// Always throws, and the callers rely on it: the line after a failed check would otherwise read a
// Value of the wrong type. The segments key "items", index 2 and key "name" give the path
// "items[2].name"; at the root the path is empty.
void Reader::fail(JsonError::Case which, QString description) const
{
    QString path;
    for (const auto& segment : path_) {
        if (segment.isIndex) {
            path += u'[' + QString::number(segment.index) + u']';
        } else {
            if (!path.isEmpty())
                path += u'.';
            path += QString::fromUtf8(segment.key.data(), qsizetype(segment.key.size()));
        }
    }
    throw JsonError{which, std::move(path), std::move(description)};
}

Value parse(QByteArrayView text, const Options& options)
{
    // This must come before the parse, so that deep text is refused without building a tree of
    // that depth. Text that is both too deep and malformed is therefore reported as too deep.
    if (depthOf(text, options.maxDepth) > options.maxDepth)
        throw JsonError{JsonError::Case::tooDeep, {}};
    // The last two arguments turn off the parser's exceptions and its tolerance of comments. A
    // failed parse then yields a discarded value, which is turned into a JsonError below, so
    // callers have one error type to handle. A number too large for a double, such as 1e999, also
    // ends up as malformed.
    Value value = Value::parse(text.begin(), text.end(), nullptr, false, false);
    if (value.is_discarded())
        throw JsonError{JsonError::Case::malformed, {}};
    return value;
}

QByteArray dump(const Value& value, const Options& options)
{
    QByteArray out;
    writeValue(out, value, options.sortedKeys);
    return out;
}

namespace detail {

// For snake case the keys are converted once here, not at each lookup. The list keeps pointers
// into the object, which must therefore outlive this and stay unchanged. It must be a JSON object,
// since the iterators of other values have no key.
Members::Members(const Value& object, Keys keys) : object_(object), useConverted_(keys == Keys::snakeCase)
{
    if (!useConverted_)
        return;
    converted_.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it)
        converted_.emplace_back(fromSnakeCase(it.key()), &it.value());
}

// A linear search that gives null for an absent key. If two keys convert to the same name, as
// "user_id" and "userId" do, the first in iteration order wins.
const Value* Members::find(std::string_view key) const
{
    if (useConverted_) {
        for (const auto& [name, value] : converted_)
            if (name == key)
                return value;
        return nullptr;
    }
    for (auto it = object_.begin(); it != object_.end(); ++it)
        if (it.key() == key)
            return &it.value();
    return nullptr;
}

// The name a field gets in the output: "expiresAt" is written as "expires_at" under snake case.
std::string keyAsWritten(std::string_view key, Keys keys)
{
    return keys == Keys::snakeCase ? toSnakeCase(key) : std::string(key);
}

bool readBool(const Value& value, Reader& reader)
{
    if (!value.is_boolean())
        reader.fail(JsonError::Case::wrongType, QStringLiteral("expected a Boolean"));
    return value.get<bool>();
}

// The view points into the string held by the value and is good only while that value lives
// unchanged.
std::string_view readText(const Value& value, Reader& reader)
{
    if (!value.is_string())
        reader.fail(JsonError::Case::wrongType, QStringLiteral("expected a string"));
    return value.get_ref<const std::string&>();
}

QString readString(const Value& value, Reader& reader)
{
    const auto text = readText(value, reader);
    // The length is passed along, so a zero character inside the text does not cut it short.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

Value writeText(const QString& text)
{
    return text.toStdString();
}

double readDouble(const Value& value, Reader& reader)
{
    // Integers are accepted too, since writeNumber writes 3.0 as 3.
    if (!value.is_number())
        reader.fail(JsonError::Case::wrongType, QStringLiteral("expected a number"));
    const double number = value.get<double>();
    if (!std::isfinite(number))
        reader.fail(JsonError::Case::corrupted, QStringLiteral("out of range"));
    return number;
}

// JSON cannot express infinity or NaN, so they are refused here, before they enter a Value.
Value writeDouble(double number)
{
    if (!std::isfinite(number))
        throw JsonError{JsonError::Case::unencodable, {}, QStringLiteral("not a finite number")};
    return number;
}

std::int64_t readSigned(const Value& value, Reader& reader)
{
    // The parser stores integers without a minus sign as unsigned, so 5 comes this way. The test
    // comes first because is_number_integer is true for unsigned values as well;
    // 9223372036854775808 is one past the signed range and is refused.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (!std::in_range<std::int64_t>(number))
            reader.fail(JsonError::Case::corrupted, QStringLiteral("out of range"));
        return static_cast<std::int64_t>(number);
    }
    if (!value.is_number_integer())
        reader.fail(JsonError::Case::wrongType, QStringLiteral("expected an integer"));
    return value.get<std::int64_t>();
}

std::uint64_t readUnsigned(const Value& value, Reader& reader)
{
    if (!value.is_number_unsigned()) {
        // A signed integer is the right type but not stored as unsigned, so it counts as out of
        // range; -1 ends here. An integer too large for 64 bits was parsed as a floating-point
        // number and is reported as the wrong type.
        if (value.is_number_integer())
            reader.fail(JsonError::Case::corrupted, QStringLiteral("out of range"));
        reader.fail(JsonError::Case::wrongType, QStringLiteral("expected an integer"));
    }
    return value.get<std::uint64_t>();
}

// Without a count any length is accepted. A value that is not a string fails earlier, in readText,
// as the wrong type.
QByteArray readBytes(const Value& value, Reader& reader, std::optional<qsizetype> count)
{
    const QString text = readString(value, reader);
    auto bytes = count ? Base64Url::decode(text, *count) : Base64Url::decode(text);
    if (!bytes)
        reader.fail(JsonError::Case::corrupted, QStringLiteral("not canonical base64url of the right length"));
    return std::move(*bytes);
}

} // namespace detail

QByteArray Base64UrlOf::read(const Value& value, Reader& reader) const
{
    return detail::readBytes(value, reader, count);
}

Value Base64UrlOf::write(const QByteArray& bytes, const Writer&) const
{
    return Base64Url::encode(bytes).toStdString();
}

QByteArray LenientBase64Url::read(const Value& value, Reader& reader) const
{
    auto bytes = Base64Url::decodeLenient(detail::readString(value, reader));
    if (!bytes)
        reader.fail(JsonError::Case::corrupted, QStringLiteral("not base64"));
    return std::move(*bytes);
}

// Lenient in reading only: the output has the one form that Base64Url::encode gives.
Value LenientBase64Url::write(const QByteArray& bytes, const Writer&) const
{
    return Base64Url::encode(bytes).toStdString();
}

QByteArray StandardBase64::read(const Value& value, Reader& reader) const
{
    auto bytes = Base64Url::decodeStandard(detail::readString(value, reader));
    if (!bytes)
        reader.fail(JsonError::Case::corrupted, QStringLiteral("not base64"));
    return std::move(*bytes);
}

Value StandardBase64::write(const QByteArray& bytes, const Writer&) const
{
    return Base64Url::encodeStandard(bytes).toStdString();
}

UnixTime Codec<UnixTime>::read(const Value& value, Reader& reader)
{
    const double number = detail::readDouble(value, reader);
    // Only this option changes the meaning of the number; under the others it is already Unix
    // seconds.
    if (reader.options().dates == Dates::referenceSeconds)
        return ReferenceTime{number}.unix();
    return {number};
}

Value Codec<UnixTime>::write(UnixTime item, const Writer& writer)
{
    switch (writer.options.dates) {
    case Dates::referenceSeconds:
        return detail::writeDouble(ReferenceTime::from(item).seconds);
    case Dates::unixWholeSeconds:
        // Tested first so that infinity and NaN get their own description and never reach the
        // conversion to whole seconds.
        if (!std::isfinite(item.seconds))
            throw JsonError{JsonError::Case::unencodable, {}, QStringLiteral("not a finite number")};
        try {
            return item.floorSeconds();
        } catch (const ArithmeticError&) {
            // The arithmetic error is translated so that encoding reports an unencodable value as
            // a JsonError.
            throw JsonError{JsonError::Case::unencodable, {}, QStringLiteral("out of range")};
        }
    case Dates::asTyped:
    case Dates::unixSeconds:
        break;
    }
    return detail::writeDouble(item.seconds);
}

// The mirror of the codec above: here asTyped leaves the number in reference seconds, and both
// Unix options convert it.
ReferenceTime Codec<ReferenceTime>::read(const Value& value, Reader& reader)
{
    const double number = detail::readDouble(value, reader);
    switch (reader.options().dates) {
    case Dates::unixSeconds:
    case Dates::unixWholeSeconds:
        return ReferenceTime::from(UnixTime{number});
    case Dates::asTyped:
    case Dates::referenceSeconds:
        break;
    }
    return {number};
}

Value Codec<ReferenceTime>::write(ReferenceTime item, const Writer& writer)
{
    switch (writer.options.dates) {
    case Dates::unixSeconds:
    case Dates::unixWholeSeconds:
        // The options go along unchanged, so the Unix codec decides between whole and fractional
        // seconds.
        return Codec<UnixTime>::write(item.unix(), writer);
    case Dates::asTyped:
    case Dates::referenceSeconds:
        break;
    }
    return detail::writeDouble(item.seconds);
}

UrlText Codec<UrlText>::read(const Value& value, Reader& reader)
{
    auto url = UrlText::parse(detail::readString(value, reader));
    if (!url)
        reader.fail(JsonError::Case::corrupted, QStringLiteral("not a URL"));
    return std::move(*url);
}

} // namespace Json
} // namespace plivok
