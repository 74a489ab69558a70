/*
 * Builds what the owner sees for a browser's claim: an emoji fingerprint hashed from its key and
 * optional salt, and a device label from its browser and system names. make derives both once and
 * stores them beside the raw fields, so changing a key, salt or name later leaves them stale.
 * Comparison for identity uses the raw bytes, since different keys can share the same few emoji.
 */
#include "kit/relay/PendingClaim.h"

#include "base/Sha256.h"
#include "base/Strings.h"

#include <array>

namespace plivok {

namespace {

// Sixty-four emoji that read apart at a glance; each is one Unicode scalar.
constexpr std::array<char32_t, 64> emojiTable{
    U'🐶', U'🐱', U'🐭', U'🐹', U'🐰', U'🦊', U'🐻', U'🐼', U'🐨', U'🐯', U'🦁', U'🐮', U'🐷', U'🐸', U'🐵', U'🐔',
    U'🐧', U'🐦', U'🦆', U'🦉', U'🐴', U'🦄', U'🐝', U'🐛', U'🦋', U'🐌', U'🐞', U'🐢', U'🐍', U'🐙', U'🦀', U'🐠',
    U'🐬', U'🐳', U'🦈', U'🐘', U'🦒', U'🦔', U'🌵', U'🌲', U'🌻', U'🍄', U'🌙', U'⭐', U'🔥', U'🌈', U'❄',  U'🍎',
    U'🍋', U'🍉', U'🍇', U'🍓', U'🍒', U'🥕', U'🌽', U'🍕', U'🎈', U'🎁', U'🔑', U'⚓', U'🚲', U'🚀', U'⛵', U'🎸',
};

struct Browser {
    const char* key;
    const char* name;
};
constexpr Browser browsers[] = {
    {"chrome", "Chrome"}, {"safari", "Safari"}, {"firefox", "Firefox"}, {"samsung", "Samsung Internet"},
    {"edge", "Edge"},
};

// An unknown system gives no phrase, which lets labelOf fall back to a shorter label.
std::optional<QString> systemPhrase(const QString& os)
{
    if (os == u"android")
        return tx("na Androidzie");
    if (os == u"ios")
        return tx("na iPhonie");
    if (os == u"windows")
        return tx("na Windowsie");
    if (os == u"macos")
        return tx("na Macu");
    if (os == u"linux")
        return tx("na Linuksie");
    return std::nullopt;
}

} // namespace

PendingClaim PendingClaim::make(QString id, QByteArray publicKey, QString browser, QString os, UnixTime createdAt,
                                std::optional<QByteArray> salt)
{
    PendingClaim claim{
        std::move(id), std::move(publicKey), std::move(browser), std::move(os), createdAt, std::move(salt), {}, {}};
    // Reads the claim's own fields, because the parameters have been moved from by now.
    claim.emoji = emojiFingerprint(claim.publicKey, claim.salt);
    claim.deviceLabel = labelOf(claim.browser, claim.os);
    return claim;
}

QString PendingClaim::emojiAt(unsigned index)
{
    const char32_t scalar = emojiTable[index & 63];
    // Most of these scalars take two UTF-16 units, so the string may have length 2 for a single
    // emoji.
    return QString::fromUcs4(&scalar, 1);
}

QStringList PendingClaim::emojiFingerprint(QByteArrayView publicKey, const std::optional<QByteArray>& salt)
{
    if (salt && salt->size() != saltLength)
        return {};
    Sha256 hash;
    // The prefix differs with and without a salt, so the same key gives unrelated digests in the
    // two cases. As the salt has a fixed length and comes last, key and salt can't run into each
    // other ambiguously.
    hash.add(salt ? QByteArrayView("pliv v2 emoji") : QByteArrayView("pliv v1 emoji"));
    hash.add(publicKey);
    if (salt)
        hash.add(*salt);
    const auto digest = hash.finish();
    // The first 24 digest bits are cut into six-bit indices, highest first; emojiAt masks off the
    // bits above. Digest bytes 12 34 56 in hex give indices 4, 35, 17 and, with a salt, 22.
    // Without one the lowest six bits go unused.
    const unsigned n = (unsigned(digest[0]) << 16) | (unsigned(digest[1]) << 8) | unsigned(digest[2]);
    QStringList emoji{emojiAt(n >> 18), emojiAt(n >> 12), emojiAt(n >> 6)};
    if (salt)
        emoji.append(emojiAt(n));
    return emoji;
}

QString PendingClaim::labelOf(const QString& browser, const QString& os)
{
    const char* name = nullptr;
    for (const Browser& known : browsers)
        if (browser == QLatin1StringView(known.key))
            name = known.name;
    // Known parts are kept and unknown ones dropped: "edge" with an unlisted system gives just
    // "Edge", while an unlisted browser on "linux" gives the generic browser word with the Linux
    // phrase.
    const auto phrase = systemPhrase(os);
    if (name && phrase)
        return QString::fromLatin1(name) + u' ' + *phrase;
    if (name)
        return QString::fromLatin1(name);
    if (phrase)
        return tx("Przeglądarka %@", *phrase);
    return tx("Nieznane urządzenie");
}

bool PendingClaim::matches(QByteArrayView key, const std::optional<QByteArray>& otherSalt) const
{
    // A missing salt and a present but empty one are different here.
    return publicKey == key && salt == otherSalt;
}

} // namespace plivok
