/*
 * Builds, cleans, serialises and parses device cards, both as JSON and as card links. Every JSON
 * route ends in the codec's read, which enforces the rules; fromJson turns its JsonError into
 * DeviceCardError, and fromUrl turns that into an empty result. Links pass size limits before any
 * JSON is parsed, and secrets are stripped both when a link is shared and when one is read.
 */
#include "kit/identity/DeviceCard.h"

#include "base/Base64Url.h"
#include "base/Text.h"
#include "kit/identity/CardJson.h"
#include "kit/identity/DeviceCardError.h"
#include "kit/identity/DeviceIdentity.h"

namespace plivok {

namespace {

bool readsAsAt(char32_t scalar)
{
    // NFKC folds look-alikes such as the fullwidth U+FF20 into a plain "@", so comparing the
    // scalar itself would miss them.
    return Text::normalized(QString::fromUcs4(&scalar, 1), Text::Form::nfkc).contains(u'@');
}

Json::Options optionsFor(std::optional<bool> allowsInsecureLocalhost)
{
    Json::Options options;
    // Left unset, the flag stays out of the options and CardJson::allowsLocalhost falls back to
    // the process default.
    if (allowsInsecureLocalhost)
        options.flags.emplace(std::string(insecureLocalhostOption), *allowsInsecureLocalhost);
    return options;
}

} // namespace

DeviceCard::DeviceCard(const Key32& pub, DeviceKind kind, QStringView name, std::optional<UrlText> server,
                       std::optional<QString> box, std::optional<QString> post)
    : id(DeviceIdentity::shortID(bytesOf(pub))),
      kind(kind),
      name(cleanName(name, kind)),
      pub(pub),
      server(std::move(server)),
      box(std::move(box)),
      post(std::move(post))
{
}

DeviceCard::DeviceCard(const DeviceIdentity& identity, DeviceKind kind, QStringView name, std::optional<UrlText> server,
                       std::optional<QString> box, std::optional<QString> post)
    : DeviceCard(identity.publicKey(), kind, name, std::move(server), std::move(box), std::move(post))
{
}

// Keeps the present seed; verifiedSeed() then returns it only if it derives the new post as well.
// Use the overload below to change both together.
DeviceCard DeviceCard::withPost(std::optional<QString> newPost) const
{
    DeviceCard copy = *this;
    copy.post = std::move(newPost);
    return copy;
}

DeviceCard DeviceCard::withPost(std::optional<QString> newPost, std::optional<QString> newSeed) const
{
    DeviceCard copy = *this;
    copy.post = std::move(newPost);
    copy.seed = std::move(newSeed);
    return copy;
}

DeviceCard DeviceCard::withAsks(std::optional<bool> newAsks) const
{
    DeviceCard copy = *this;
    copy.asks = newAsks;
    return copy;
}

DeviceCard DeviceCard::withWho(std::optional<Who> newWho) const
{
    DeviceCard copy = *this;
    copy.who = std::move(newWho);
    return copy;
}

QString DeviceCard::cleanName(QStringView name, DeviceKind kind)
{
    QString visible;
    // Walks whole code points, so a character outside the basic plane is tested as one and not as
    // two surrogates.
    for (const char32_t scalar : Text::removingControlCharacters(name).toUcs4())
        if (!readsAsAt(scalar))
            visible += QString::fromUcs4(&scalar, 1);
    // Trimming comes after the filter because dropping a character can expose a blank: "@ Anna"
    // becomes " Anna", then "Anna".
    const QString trimmed = Text::trimmed(visible);
    if (trimmed.isEmpty())
        return kindWord(kind);
    return Text::cutToGraphemes(trimmed, maxNameLength);
}

QByteArray DeviceCard::canonicalJSON() const
{
    try {
        return Json::encode(*this, Json::Options{.sortedKeys = true});
    } catch (...) {
        // The empty result gives url() a link with an empty value, which fromUrl refuses.
        return {};
    }
}

DeviceCard DeviceCard::fromJson(QByteArrayView json, std::optional<bool> allowsInsecureLocalhost)
{
    try {
        return Json::decode<DeviceCard>(json, optionsFor(allowsInsecureLocalhost));
    } catch (const JsonError&) {
        throw DeviceCardError{};
    }
}

QString DeviceCard::url() const
{
    return QStringLiteral("vesmarick://card?c=") + Base64Url::encode(canonicalJSON());
}

QString DeviceCard::shareURL() const
{
    DeviceCard shared = *this;
    shared.seed.reset();
    shared.proof.reset();
    shared.asks.reset();
    // A sender proof that embeds a person card is dropped whole, as removing only a part of it is
    // not attempted.
    if (shared.who && shared.who->carriesCard())
        shared.who.reset();
    return shared.url();
}

std::optional<DeviceCard> DeviceCard::fromUrl(const UrlText& url, std::optional<bool> allowsInsecureLocalhost)
{
    const auto scheme = url.scheme();
    const auto host = url.host();
    if (!scheme || scheme->toLower() != u"vesmarick" || !host || host->toLower() != u"card")
        return std::nullopt;
    std::optional<QString> value;
    // The first "c" item decides; later ones are ignored even when the first is empty.
    for (const auto& item : url.queryItems()) {
        if (item.name == u"c") {
            value = item.value;
            break;
        }
    }
    // The limit matches the JSON limit: 4096 bytes make 1365 full groups of 4 characters plus 2
    // for the last byte, 5462 without padding.
    if (!value || value->isEmpty() || Text::utf8Size(*value) > maxLinkValue)
        return std::nullopt;
    const auto json = Base64Url::decodeLenient(*value);
    if (!json || json->size() > maxLinkJson)
        return std::nullopt;
    try {
        DeviceCard card = fromJson(*json, allowsInsecureLocalhost);
        // Anyone can write a link, so a seed or proof in it is not taken over; the request flag
        // stays.
        card.seed.reset();
        card.proof.reset();
        return card;
    } catch (const DeviceCardError&) {
        return std::nullopt;
    }
}

std::optional<DeviceCard> DeviceCard::fromPasted(QStringView text)
{
    const QString trimmed = Text::trimmed(text);
    // Measured in UTF-8 bytes after trimming, so surrounding blanks do not count towards the
    // limit.
    if (Text::utf8Size(trimmed) > maxPasted)
        return std::nullopt;
    const auto url = UrlText::parse(trimmed);
    if (!url)
        return std::nullopt;
    return fromUrl(*url);
}

DeviceCard Json::Codec<DeviceCard>::read(const Value& value, Reader& reader)
{
    using CardJson::member;
    using CardJson::required;
    using CardJson::text;
    if (!value.is_object())
        reader.fail(JsonError::Case::wrongType, QStringLiteral("expected an object"));

    DeviceCard card;
    card.v = Codec<int>::read(required(value, "v", reader), reader);
    const QString id = text(required(value, "id", reader), reader);
    card.kind = Codec<DeviceKind>::read(required(value, "kind", reader), reader);
    const QString name = text(required(value, "name", reader), reader);
    const QString pub = text(required(value, "pub", reader), reader);
    std::optional<QString> server, box, post;
    if (const Value* item = member(value, "server"))
        server = text(*item, reader);
    if (const Value* item = member(value, "box"))
        box = text(*item, reader);
    if (const Value* item = member(value, "post"))
        post = text(*item, reader);

    if (card.v != 1)
        CardJson::refuse(reader);
    card.pub = *key32(CardJson::strictBytes(pub, 32, reader));
    // The id is computed from the key and the stated one only compared, so a card cannot claim
    // another device's id.
    card.id = DeviceIdentity::shortID(bytesOf(card.pub));
    if (card.id != id)
        CardJson::refuse(reader);
    // Server, box and post come all together or not at all; a card with just some of them is
    // refused.
    if (server) {
        if (!box || !post)
            CardJson::refuse(reader);
        card.server = CardJson::server(*server, reader);
        if (Text::utf8Size(*box) != 22 || !CardJson::isBox(*box) || !CardJson::isStrict(*post, 32))
            CardJson::refuse(reader);
        card.box = box;
        card.post = post;
    } else if (box || post) {
        CardJson::refuse(reader);
    }
    // The kind must be known by now, since its word replaces a name that cleans to nothing.
    card.name = DeviceCard::cleanName(name, card.kind);

    // A sender proof that does not read refuses the card: dropped, it would pass as a card without one.
    if (const Value* who = member(value, "who"))
        card.who = Codec<Who>::read(*who, reader);
    // A seed is meaningful only beside a post. One of the wrong type or length is ignored without
    // failing the card; whether it derives the post is left to verifiedSeed().
    if (const Value* seed = member(value, "seed"); seed && seed->is_string() && card.post) {
        const QString text = CardJson::text(*seed, reader);
        if (CardJson::isStrict(text, 32))
            card.seed = text;
    }
    if (const Value* proof = member(value, "proof"); proof && proof->is_string()) {
        const QString text = CardJson::text(*proof, reader);
        if (CardJson::isStrict(text, 32))
            card.proof = text;
    }
    if (const Value* asks = member(value, "asks"); asks && asks->is_boolean())
        card.asks = asks->get<bool>();
    return card;
}

Json::Value Json::Codec<DeviceCard>::write(const DeviceCard& card, const Writer& writer)
{
    // Optional fields are omitted when unset, never written as null, so equal cards give equal
    // canonical JSON.
    Value object = Value::object();
    object["v"] = card.v;
    object["id"] = card.id.toStdString();
    object["kind"] = Codec<DeviceKind>::write(card.kind, writer);
    object["name"] = card.name.toStdString();
    object["pub"] = Codec<Key32>::write(card.pub, writer);
    if (card.server)
        object["server"] = card.server->text().toStdString();
    if (card.box)
        object["box"] = card.box->toStdString();
    if (card.post)
        object["post"] = card.post->toStdString();
    if (card.who)
        object["who"] = Codec<Who>::write(*card.who, writer);
    if (card.seed)
        object["seed"] = card.seed->toStdString();
    if (card.proof)
        object["proof"] = card.proof->toStdString();
    if (card.asks)
        object["asks"] = *card.asks;
    return object;
}

} // namespace plivok
