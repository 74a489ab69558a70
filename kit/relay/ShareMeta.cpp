/*
 * Builds share descriptions and converts them to and from JSON. Signatures pass through
 * cleanSigned both in make and when read, but a blank one is merely dropped by make, whereas in
 * received JSON it fails the read.
 */
#include "kit/relay/ShareMeta.h"

#include "base/Text.h"

namespace plivok {

namespace {
const Json::Options& metaOptions()
{
    // Sorted keys give equal descriptions the same key order.
    static const Json::Options options{.sortedKeys = true};
    return options;
}
} // namespace

ShareMeta ShareMeta::make(std::vector<Item> items, std::optional<std::int64_t> sent, std::optional<CapsuleTerm> capsule,
                          std::optional<QString> signature)
{
    ShareMeta meta;
    meta.items = std::move(items);
    meta.sent = sent;
    meta.capsule = std::move(capsule);
    if (signature)
        meta.signature = cleanSigned(*signature);
    return meta;
}

std::optional<QString> ShareMeta::cleanSigned(QStringView text)
{
    const QString clean = Text::removingControlCharacters(text);
    // The inner trim keeps leading blanks from using up the limit; the outer one removes a blank
    // the cut may expose. With a limit of 5, "Anna Nowak" becomes "Anna ", then "Anna".
    QString cut = Text::trimmed(Text::cutToGraphemes(Text::trimmed(clean), maxSignedLength));
    if (cut.isEmpty())
        return std::nullopt;
    return cut;
}

QByteArray ShareMeta::toJson() const
{
    return Json::encode(*this, metaOptions());
}

ShareMeta ShareMeta::fromJson(QByteArrayView json)
{
    return Json::decode<ShareMeta>(json, metaOptions());
}

QString ShareMeta::SignedCodec::read(const Json::Value& value, Json::Reader& reader) const
{
    std::optional<QString> clean = cleanSigned(Json::Codec<QString>::read(value, reader));
    if (!clean)
        reader.fail(JsonError::Case::corrupted, QStringLiteral("nothing left after cleaning"));
    return *std::move(clean);
}

Json::Value ShareMeta::SignedCodec::write(const QString& text, const Json::Writer& writer) const
{
    return Json::Codec<QString>::write(text, writer);
}

} // namespace plivok
