/*
 * Makes the mailbox credentials from random bytes and moves them through the secret store as one
 * JSON record. Whatever is read back passes through decode and its validity check, so a damaged
 * record counts as none.
 */
#include "kit/relay/BoxKeys.h"

#include "base/Base64Url.h"
#include "base/Random.h"

namespace plivok {

BoxKeys BoxKeys::generate()
{
    BoxKeys keys;
    keys.box = Base64Url::encode(Random::bytes(16));
    keys.readKey = random256();
    keys.ownPost = random256();
    return keys;
}

QString BoxKeys::random256()
{
    return Base64Url::encode(Random::bytes(32));
}

bool BoxKeys::isValid() const
{
    // Sixteen bytes are 128 bits, at six bits a character 22 characters; the keys are checked by
    // decoding to 32 bytes.
    return box.size() == 22 && !Base64Url::hasForeignCharacter(box) && Base64Url::decode(readKey, 32)
           && Base64Url::decode(ownPost, 32);
}

std::optional<BoxKeys> BoxKeys::decode(QByteArrayView json)
{
    try {
        auto keys = Json::decode<BoxKeys>(json);
        if (keys.isValid())
            return keys;
    } catch (const JsonError&) {
    }
    return std::nullopt;
}

QByteArray BoxKeys::encode() const
{
    return Json::encode(*this);
}

std::optional<BoxKeys> BoxKeys::load(const SecretStore& store, const QString& key)
{
    const auto stored = store.read(key);
    return stored ? decode(*stored) : std::nullopt;
}

BoxKeys BoxKeys::loadOrCreate(SecretStore& store, const QString& key)
{
    if (const auto stored = store.load(key))
        if (auto keys = decode(*stored))
            return *keys;
    // Saved before it is returned: if the write throws, no caller holds keys that were not stored.
    BoxKeys fresh = generate();
    fresh.save(store, key);
    return fresh;
}

void BoxKeys::save(SecretStore& store, const QString& key) const
{
    store.write(encode(), key);
}

} // namespace plivok
