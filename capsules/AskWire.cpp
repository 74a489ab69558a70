/*
 * Turns requests and replies into JSON with a version number and back. encode() writes the values
 * as they are; the checking is done in decode(), which tests length, syntax and version before it
 * lets the presence of a reply key choose the kind of message. write() stores the encoded message
 * under a file name chosen by kind and returns it as a source to send.
 */
#include "capsules/AskWire.h"

#include "base/PrivateFile.h"

#include <cmath>
#include <limits>

namespace plivok {

namespace {

const Json::Options sorted{.sortedKeys = true};

// A JSON number's whole part; Booleans are not numbers here.
std::optional<std::int64_t> wholeNumber(const Json::Value* value)
{
    if (!value || !value->is_number())
        return std::nullopt;
    // An unsigned value above the signed maximum is held at that maximum, since a plain conversion
    // would turn it negative.
    if (value->is_number_integer())
        return value->is_number_unsigned() && value->get<std::uint64_t>() > std::uint64_t(INT64_MAX)
                   ? std::optional<std::int64_t>(INT64_MAX)
                   : std::optional<std::int64_t>(value->get<std::int64_t>());
    const double number = value->get<double>();
    if (!std::isfinite(number))
        return std::nullopt;
    // Converting a double outside the 64-bit range is undefined, so both ends are cut off just
    // inside it. Between them the fraction is dropped: 2.9 gives 2 and -2.9 gives -2.
    if (number >= 9.2e18)
        return INT64_MAX;
    if (number <= -9.2e18)
        return INT64_MIN;
    return std::int64_t(std::trunc(number));
}

// The pointer leads into the object and is good only while that lives unchanged. A missing key
// gives null, which wholeNumber() and text() treat like a value of the wrong type.
const Json::Value* member(const Json::Value& object, const char* key)
{
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::optional<QString> text(const Json::Value* value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

} // namespace

QByteArray AskWire::encode(const Message& message)
{
    Json::Value object = Json::Value::object();
    object["v"] = 1;
    if (const auto* note = std::get_if<AskNote>(&message)) {
        object["id"] = note->id.toStdString();
        object["text"] = note->text.toStdString();
        object["want"] = std::string(rawValue(note->want));
        object["ttl"] = note->ttl;
        if (note->want == AskWant::video && note->seconds)
            object["seconds"] = *note->seconds;
    } else {
        const auto& reply = std::get<AskReply>(message);
        object["reply"] = reply.reply.toStdString();
        if (reply.declined)
            object["declined"] = true;
    }
    try {
        return Json::dump(object, sorted);
    } catch (const std::exception&) {
        return {};
    }
}

std::optional<AskWire::Message> AskWire::decode(QByteArrayView bytes)
{
    if (bytes.size() > maxBytes)
        return std::nullopt;
    Json::Value object;
    try {
        object = Json::parse(bytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!object.is_object())
        return std::nullopt;
    // A missing version compares unequal to 1 and is refused too.
    if (wholeNumber(member(object, "v")) != 1)
        return std::nullopt;
    // The key alone decides: a message with a malformed reply is refused, not tried as a request.
    if (const auto* replyValue = member(object, "reply")) {
        const auto reply = text(replyValue);
        if (!reply || !isID(*reply))
            return std::nullopt;
        const auto* declined = member(object, "declined");
        // Only a JSON true declines; 1 or the text "true" reads as an answer.
        return AskReply{*reply, declined && declined->is_boolean() && declined->get<bool>()};
    }
    const auto id = text(member(object, "id"));
    if (!id || !isID(*id))
        return std::nullopt;
    const auto words = text(member(object, "text"));
    // Text that cleaning would leave empty is refused here, as make() would accept it.
    if (!words || AskNote::clean(*words).isEmpty())
        return std::nullopt;
    const auto want = text(member(object, "want"));
    const AskWant wanted = want ? askWant(want->toStdString()) : AskWant::any;
    // A missing ttl takes the default, while one out of range is kept and clamped by make(): 5000
    // becomes 900.
    const auto ttl = wholeNumber(member(object, "ttl")).value_or(defaultTTL);
    return AskNote::make(*id, *words, wanted, ttl, wholeNumber(member(object, "seconds")));
}

ShareSource AskWire::write(const Message& message, const std::filesystem::path& folder)
{
    const char* name = std::holds_alternative<AskNote>(message) ? questionFile : answerFile;
    // The folder must exist before the file is written; a failure to create it throws to the
    // caller.
    std::filesystem::create_directories(folder);
    PrivateFile::write(encode(message), folder / name);
    return ShareSource{folder / name, QString::fromLatin1(name), ItemKind::ask};
}

} // namespace plivok
