/*
 * Creates, shows and stores the link through which others post into this device's mailbox. The
 * random poster id is the root of it: the short code in the path is computed from its hash, while
 * the id itself goes into the fragment. save and load share one store key and one date form, and
 * load checks the ids and the public key before it hands a link out.
 */
#include "kit/relay/UploadLink.h"

#include "base/Base64Url.h"
#include "base/Random.h"
#include "base/Sha256.h"
#include "base/Text.h"
#include "kit/relay/RelayServer.h"
#include "platform/SecretStore.h"

#include <QUrl>

#include <cstdint>

namespace plivok {

namespace {

/// The stored record counts its dates from 2001, as the other devices' records do.
const Json::Options storedForm{.dates = Json::Dates::referenceSeconds};

QString storeKeyText()
{
    return QString::fromLatin1(UploadLink::storeKey.data(), qsizetype(UploadLink::storeKey.size()));
}

/// Fields are base64url or mailbox ids, which need no escaping; anything else is escaped rather than
/// allowed to break the fragment apart.
QString fragmentField(const QString& field)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(field, "-_~"));
}

bool isMailboxID(const QString& box)
{
    // Measured in UTF-8 bytes, not in characters.
    return Text::utf8Size(box) == 22 && !Text::hasNonIdentifierCharacters(box);
}

} // namespace

UploadLink::UploadLink(QString post, UrlText server, QString box, QString pub, QStringView name, LinkTTL ttl,
                       UnixTime createdAt, UnixTime expiresAt)
    : post(std::move(post)),
      server(std::move(server)),
      box(std::move(box)),
      pub(std::move(pub)),
      name(cleanName(name)),
      ttl(ttl),
      createdAt(createdAt),
      expiresAt(expiresAt)
{
}

UploadLink UploadLink::make(const UrlText& server, const QString& box, QByteArrayView pub, QStringView name,
                            LinkTTL ttl, UnixTime now)
{
    const auto post = Random::array<32>();
    return UploadLink(Base64Url::encode(std::span<const std::uint8_t>(post)), server, box, Base64Url::encode(pub), name,
                      ttl, now, UnixTime{now.seconds + double(Lifetimes::seconds(ttl))});
}

QString UploadLink::cleanName(QStringView name)
{
    const QString visible = Text::trimmed(Text::removingControlCharacters(name));
    // The cut comes after the control characters are gone, so they use up none of the 40 bytes. It
    // can end just behind a space, hence the second trim: 39 letters, a space and another word
    // come out as the 39 letters.
    return Text::trimmed(Text::cutToUtf8(visible, maxNameBytes));
}

std::optional<QString> UploadLink::shortID(QStringView post)
{
    const auto bytes = Base64Url::decode(post, 32);
    if (!bytes)
        return std::nullopt;
    const Sha256::Digest digest = Sha256::hash(*bytes);
    // The first four digest bytes, highest first, form a 32-bit number, so the same poster id
    // gives the same code on any platform.
    const std::uint32_t n = std::uint32_t(digest[0]) << 24 | std::uint32_t(digest[1]) << 16
                            | std::uint32_t(digest[2]) << 8 | std::uint32_t(digest[3]);
    QString code;
    // Takes the top 30 bits in six groups of five, at shifts 27, 22, 17, 12, 7 and 2; the lowest
    // two bits go unused. A digest beginning FF 00 00 00 gives 31, 28 and four zeros, which is
    // "ZW0000".
    for (int shift = 27; shift >= 2; shift -= 5)
        code += QLatin1Char(crockfordAlphabet[(n >> shift) & 31]);
    return code;
}

QString UploadLink::shortID() const
{
    return shortID(post).value_or(QString());
}

QString UploadLink::nameToken(QStringView name)
{
    // Cleans again because `name` is a public field and a decoded record fills it without the
    // constructor.
    return Base64Url::encode(cleanName(name).toUtf8());
}

UrlText UploadLink::url() const
{
    const QString fragment = QString::number(version) + u'.' + fragmentField(box) + u'.' + fragmentField(pub) + u'.'
                             + fragmentField(post) + u'.' + nameToken(name);
    return UrlText::parse(detail::origin(server, true) + QStringLiteral("/do/") + shortID() + u'#' + fragment)
        .value_or(UrlText());
}

ShortLink UploadLink::shortLink(const std::optional<UrlText>& base) const
{
    ShortLink link;
    link.url = url();
    // `base` changes only the address on display; the URL still points at the link's own server.
    link.address = RelayServer::address(base.value_or(server)) + QStringLiteral("/do/");
    link.code = shortID();
    // A URL without a scheme, such as the empty one left by a failed parse, counts as unencrypted.
    link.isUnencrypted = Text::lowercased(link.url.scheme().value_or(QString())) != u"https";
    return link;
}

bool UploadLink::matches(QByteArrayView publicKey) const
{
    return Base64Url::encode(publicKey) == pub;
}

std::optional<UploadLink> UploadLink::load(const SecretStore& store)
{
    // Stands outside the try block, so a store that cannot answer throws to the caller instead of
    // looking like a missing link.
    const std::optional<QByteArray> stored = store.load(storeKeyText());
    if (!stored)
        return std::nullopt;
    std::optional<UploadLink> link;
    try {
        link = Json::decode<UploadLink>(*stored, storedForm);
    } catch (const JsonError&) {
        return std::nullopt;
    }
    // A record can decode and still hold unusable ids. Expiry is not checked here, so an outdated
    // link loads too and isActive has to be asked.
    if (!shortID(link->post) || !isMailboxID(link->box) || !Base64Url::decode(link->pub, 32))
        return std::nullopt;
    return link;
}

void UploadLink::save(SecretStore& store) const
{
    store.write(Json::encode(*this, storedForm), storeKeyText());
}

void UploadLink::remove(SecretStore& store) noexcept
{
    store.remove(storeKeyText());
}

} // namespace plivok
