/*
 * Builds presence records from short keyed tags and recognises the records of others. record
 * derives a key from each seed, computes a tag of the nonce under it, hides the number of tags
 * with decoys and spreads the encoded result over the t fields. match undoes the encoding and
 * computes the same tags from its own side's seeds, so both directions must agree on key labels,
 * tag lengths and field names. The nonce travels in the record, since without it no tag can be
 * computed again. seeds supplies the input for writing and known the input for reading, both drawn
 * from the same filtered list of people.
 */
#include "kit/exchange/NearbyTag.h"

#include "base/Base64Url.h"
#include "base/Hkdf.h"
#include "base/HmacSha256.h"
#include "base/Random.h"

#include <algorithm>
#include <set>

namespace plivok {

namespace {

constexpr qsizetype tagBytes = 4;
constexpr qsizetype deviceTagBytes = 6;
constexpr qsizetype nonceBytes = 8;
constexpr qsizetype sliceChars = 200;
constexpr int maxSlices = 8;

// Keeps the first bytes of a 32-byte HMAC, so the length must not exceed 32.
QByteArray mac(QByteArrayView key, QByteArrayView message, qsizetype length)
{
    const HmacSha256::Code code = HmacSha256::code(key, message);
    return QByteArray(reinterpret_cast<const char*>(code.data()), length);
}

std::optional<SecretBytes> tagKey(const QString& seed)
{
    // A seed that does not decode gives no key; record and match then pass over it.
    const auto bytes = Base64Url::decode(seed, 32);
    if (!bytes)
        return std::nullopt;
    return Hkdf::derive(*bytes, {}, QByteArrayView("plivok v1 obok"), 32);
}

// The device's key follows the nonce in the message, so devices that share the owner's key still
// produce different tags.
QByteArray deviceTag(const SecretBytes& key, QByteArrayView nonce, const Key32& device)
{
    QByteArray message(nonce.data(), nonce.size());
    message += bytesOf(device);
    return mac(key.view(), message, deviceTagBytes);
}

std::optional<QByteArray> value(const TxtRecord& record, const char* key)
{
    const auto found = record.find(QString::fromLatin1(key));
    if (found == record.end())
        return std::nullopt;
    return found->second;
}

std::optional<QByteArray> lenient(const QByteArray& text)
{
    return Base64Url::decodeLenient(QString::fromLatin1(text));
}

} // namespace

// The label differs from the one in tagKey, which keeps the derived keys of the two uses apart.
SecretBytes NearbyTag::ownKey(QByteArrayView personPrivateKey)
{
    return Hkdf::derive(personPrivateKey, {}, QByteArrayView("plivok v1 obok moje"), 32);
}

QByteArray NearbyTag::makeNonce()
{
    return plivok::Random::bytes(nonceBytes);
}

std::vector<Person> NearbyTag::knownPeople(const std::vector<Person>& people)
{
    std::vector<Person> known;
    for (const Person& person : people)
        if (person.state == Person::State::added && !person.warning && !person.numberChanged())
            known.push_back(person);
    return known;
}

std::vector<QString> NearbyTag::seeds(const std::vector<Person>& people)
{
    std::vector<QString> seeds;
    const auto add = [&](const std::optional<QString>& seed) {
        if (seed && std::ranges::find(seeds, *seed) == seeds.end())
            seeds.push_back(*seed);
    };
    for (const Person& person : knownPeople(people)) {
        if (!person.pin)
            continue;
        // The unsent seed is tagged beside mySeed, so a contact who holds either one can recognise
        // the record.
        add(person.pin->mySeed);
        add(person.pin->unsentSeed);
    }
    return seeds;
}

// Reads theirSeed where seeds reads mySeed: each side tags with what it issued and looks up with
// what it received.
std::vector<NearbyTag::Known> NearbyTag::known(const std::vector<Person>& people)
{
    std::vector<Known> known;
    for (const Person& person : knownPeople(people))
        if (person.pin && person.pin->theirSeed)
            known.push_back({person.id(), *person.pin->theirSeed});
    return known;
}

TxtRecord NearbyTag::record(QByteArrayView nonce, std::span<const QString> seeds,
                            const std::optional<SecretBytes>& ownKey, const Key32& device, const RandomBytes& random)
{
    std::vector<QByteArray> tags;
    // Seeds past the first 160 get no tag, so the order of the list matters. A seed without a key
    // still takes one of the 160 places.
    for (const QString& seed : seeds.first(std::min(seeds.size(), maxSeeds)))
        if (const auto key = tagKey(seed))
            tags.push_back(mac(key->view(), nonce, tagBytes));
    // Three seeds get five decoys, so the record shows only a count rounded up to eight. Without
    // real tags there are no decoys and no t fields.
    if (!tags.empty())
        while (tags.size() % 8 != 0)
            tags.push_back(random(tagBytes));
    // The decoys were appended after the real tags, and their position would give them away if the
    // list were not sorted.
    std::ranges::sort(tags, [](const QByteArray& a, const QByteArray& b) {
        return std::ranges::lexicographical_compare(a, b, [](char x, char y) { return uchar(x) < uchar(y); });
    });

    TxtRecord record{{QStringLiteral("v"), QByteArrayLiteral("1")},
                     {QStringLiteral("n"), Base64Url::encode(nonce).toLatin1()}};
    QByteArray joined;
    for (const QByteArray& tag : tags)
        joined += tag;
    const QByteArray text = Base64Url::encode(joined).toLatin1();
    // 160 tags make 640 bytes, about 854 characters of Base64, which take five of the eight
    // slices.
    for (int slice = 0; slice < maxSlices && qsizetype(slice) * sliceChars < text.size(); ++slice)
        record[QStringLiteral("t%1").arg(slice)] = text.mid(qsizetype(slice) * sliceChars, sliceChars);
    if (ownKey)
        record[QStringLiteral("o")] = Base64Url::encode(deviceTag(*ownKey, nonce, device)).toLatin1();
    return record;
}

std::optional<NearbyTag::Match> NearbyTag::match(const TxtRecord& record, std::span<const Known> known,
                                                 const std::optional<SecretBytes>& ownKey,
                                                 std::span<const DeviceCard> devices, const std::optional<Key32>& me)
{
    if (value(record, "v") != QByteArray("1"))
        return std::nullopt;
    const auto nonceText = value(record, "n");
    const auto nonce = nonceText ? lenient(*nonceText) : std::nullopt;
    if (!nonce || nonce->size() != nonceBytes)
        return std::nullopt;

    // An own-device tag that is absent, malformed or unmatched does not reject the record; the
    // contact tags are still tried below.
    if (ownKey) {
        const auto text = value(record, "o");
        const auto tag = text ? lenient(*text) : std::nullopt;
        if (tag && tag->size() == deviceTagBytes) {
            for (const DeviceCard& card : devices) {
                if (me == card.pub)
                    continue;
                if (deviceTag(*ownKey, *nonce, card.pub) == *tag)
                    return Match{Match::Case::device, card.id};
            }
        }
    }

    QByteArray text;
    for (int slice = 0; slice < maxSlices; ++slice) {
        const auto piece = value(record, QStringLiteral("t%1").arg(slice).toLatin1().constData());
        if (!piece)
            break;
        text += *piece;
    }
    if (text.isEmpty())
        return std::nullopt;
    const auto joined = lenient(text);
    // A length of 30 bytes, for instance, would end in half a tag, so nothing of such a list is
    // used.
    if (!joined || joined->size() % tagBytes != 0)
        return std::nullopt;
    std::set<QByteArray> tags;
    for (qsizetype at = 0; at < joined->size(); at += tagBytes)
        tags.insert(joined->mid(at, tagBytes));
    for (const Known& entry : known) {
        const auto key = tagKey(entry.seed);
        if (key && tags.contains(mac(key->view(), *nonce, tagBytes)))
            return Match{Match::Case::person, entry.id};
    }
    return std::nullopt;
}

} // namespace plivok
