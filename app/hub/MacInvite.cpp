/*
 * Builds, checks and stores invitations as JSON entries in the shared store. The constructor
 * cleans the name on each path, whether the values come from make, from parsed JSON or from a
 * rename. The store class keys an entry by the computer's id and compares that id with the one
 * inside the JSON on reading, so an entry under a foreign key is passed over. Renaming goes
 * through current, which reads first and writes only on a difference.
 */
#include "app/hub/MacInvite.h"

#include "base/Base64Url.h"
#include "base/Json.h"
#include "base/Random.h"
#include "base/Text.h"
#include "base/UnixTime.h"
#include "kit/link/Pairing.h"
#include "platform/SharedStore.h"

#include <cmath>

namespace plivok {

namespace {

bool isIdentifier(QStringView text)
{
    // Eight random bytes are 64 bits, which fill 11 base64url characters without padding (10 carry
    // only 60 bits).
    return text.size() == 11 && !Text::hasNonIdentifierCharacters(text);
}

} // namespace

MacInvite::MacInvite(QString mac, QStringView name, QString invite, QByteArray key, WallTime at)
    : mac(std::move(mac)), name(cleanName(name)), invite(std::move(invite)), key(std::move(key)), at(at)
{
}

MacInvite MacInvite::make(QString mac, QStringView name, WallTime at)
{
    return MacInvite{std::move(mac), name, Base64Url::encode(Random::bytes(8)), Random::bytes(32), at};
}

QString MacInvite::cleanName(QStringView name)
{
    // Control characters go before the trim, so spaces they shielded at the ends are trimmed too;
    // cutting by graphemes never splits a combined character.
    QString cleaned = Text::cutToGraphemes(Text::trimmed(Text::removingControlCharacters(name)), maxNameCharacters);
    return cleaned.isEmpty() ? QStringLiteral("Mac") : cleaned;
}

QByteArray MacInvite::toJson() const
{
    Json::Value object = Json::Value::object();
    // Rounded, not truncated: 100.6 is written as 101, so an invitation read back can differ from
    // the one in memory.
    object["at"] = std::llround(UnixTime::from(at).seconds);
    object["invite"] = invite.toStdString();
    object["key"] = Base64Url::encode(key).toStdString();
    object["mac"] = mac.toStdString();
    object["name"] = name.toStdString();
    Json::Options options;
    options.sortedKeys = true;
    return Json::dump(object, options);
}

MacInvite MacInvite::fromJson(QByteArrayView json)
{
    const Json::Value object = Json::parse(json);
    if (!object.is_object())
        throw JsonError(JsonError::Case::wrongType, {}, QStringLiteral("expected an object"));
    // A field holding null is present, so it fails as wrongType and not as missing.
    auto text = [&](const char* key) {
        const auto found = object.find(key);
        if (found == object.end())
            throw JsonError(JsonError::Case::missing, QString::fromLatin1(key));
        if (!found->is_string())
            throw JsonError(JsonError::Case::wrongType, QString::fromLatin1(key));
        return QString::fromStdString(found->get<std::string>());
    };
    const QString mac = text("mac");
    if (!isIdentifier(mac))
        throw JsonError(JsonError::Case::corrupted, QStringLiteral("mac"), QStringLiteral("mac"));
    const QString invite = text("invite");
    if (!isIdentifier(invite))
        throw JsonError(JsonError::Case::corrupted, QStringLiteral("invite"), QStringLiteral("invite"));
    const auto key = Base64Url::decode(text("key"), 32);
    if (!key)
        throw JsonError(JsonError::Case::corrupted, QStringLiteral("key"), QStringLiteral("key"));
    const QString name = text("name");
    const auto at = object.find("at");
    if (at == object.end())
        throw JsonError(JsonError::Case::missing, QStringLiteral("at"));
    if (!at->is_number())
        throw JsonError(JsonError::Case::wrongType, QStringLiteral("at"));
    // An empty name is no error here: the constructor turns it into "Mac".
    return MacInvite{mac, name, invite, *key, UnixTime{at->get<double>()}.wall()};
}

QString MacInviteStore::keyOf(QStringView mac)
{
    return QStringLiteral("mac.") + mac.toString();
}

std::optional<MacInvite> MacInviteStore::invite(const QString& mac) const
{
    // Outside the try on purpose: store errors must reach the caller, while an entry that does not
    // parse counts as none.
    const auto bytes = store_.read(keyOf(mac));
    if (!bytes)
        return std::nullopt;
    try {
        auto found = MacInvite::fromJson(*bytes);
        if (found.mac != mac)
            return std::nullopt;
        return found;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void MacInviteStore::save(const MacInvite& invite)
{
    store_.write(invite.toJson(), keyOf(invite.mac));
}

std::optional<MacInvite> MacInviteStore::current(const QString& mac, QStringView name, WallTime now)
{
    std::optional<MacInvite> stored;
    try {
        stored = invite(mac);
    } catch (const std::exception&) {
        // Making a new invitation after a failed read could overwrite a good entry with another id
        // and key.
        return std::nullopt;
    }
    const QString cleaned = MacInvite::cleanName(name);
    if (stored && stored->name == cleaned)
        return stored;
    // A rename takes `now` as its time, so it also moves the invitation forward in the order of
    // all().
    MacInvite next =
        stored ? MacInvite{mac, cleaned, stored->invite, stored->key, now} : MacInvite::make(mac, cleaned, now);
    try {
        save(next);
    } catch (const std::exception&) {
        // Empty when nothing was stored before, so an invitation that was never saved is not
        // handed out.
        return stored;
    }
    return next;
}

std::vector<MacInvite> MacInviteStore::all() const
{
    std::vector<MacInvite> found;
    std::vector<QString> keys;
    try {
        keys = store_.keys(u"mac.");
    } catch (const std::exception&) {
        return {};
    }
    for (const auto& key : keys) {
        // Caught per entry, so one unreadable invitation does not hide the others.
        try {
            const auto bytes = store_.read(key);
            if (!bytes)
                continue;
            auto invite = MacInvite::fromJson(*bytes);
            if (key == keyOf(invite.mac))
                found.push_back(std::move(invite));
        } catch (const std::exception&) {
        }
    }
    std::ranges::sort(found, [](const MacInvite& a, const MacInvite& b) {
        if (a.at != b.at)
            return a.at > b.at;
        // Times saved in whole seconds tie easily (100.2 and 100.4 both become 100); the id's
        // bytes then keep the order stable between calls.
        return a.mac.toUtf8() > b.mac.toUtf8();
    });
    return found;
}

} // namespace plivok
