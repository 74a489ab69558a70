#pragma once

#include "base/Json.h"
#include "kit/model/CapsuleTerm.h"
#include "kit/model/ItemKind.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

namespace plivok {

/// The sealed description of a parcel or web share: one item per object, object n described by item n.
/// Travels only inside its seal, so its JSON form is fixed: keys sorted, "/" unescaped, absent fields
/// left out.
struct ShareMeta {
    struct Item {
        QString name;
        /// MIME type of the plain content.
        QString type;
        std::int64_t size = 0;
        ItemKind kind = ItemKind::file;
        /// How the web-share packer encoded the body; absent in parcels.
        std::optional<QString> enc;
        /// The packer's digest text; absent in parcels.
        std::optional<QString> sha256;
        /// Bytes of prefix in front of the file's bytes in the object.
        std::optional<std::int64_t> head;

        static auto json()
        {
            return Json::fields(Json::field("name", &Item::name), Json::field("type", &Item::type),
                                Json::field("size", &Item::size), Json::field("kind", &Item::kind),
                                Json::field("enc", &Item::enc), Json::field("sha256", &Item::sha256),
                                Json::field("head", &Item::head));
        }

        friend bool operator==(const Item&, const Item&) = default;
    };

    static constexpr std::int64_t version = 1;
    static constexpr qsizetype maxSignedLength = 40;

    std::int64_t v = version;
    std::vector<Item> items;
    /// Whole Unix seconds at sending; parcels only.
    std::optional<std::int64_t> sent;
    std::optional<CapsuleTerm> capsule;
    /// The sender's short signature text, always cleaned.
    std::optional<QString> signature;

    /// Version 1, with the signature cleaned.
    [[nodiscard]] static ShareMeta make(std::vector<Item> items, std::optional<std::int64_t> sent = std::nullopt,
                                        std::optional<CapsuleTerm> capsule = std::nullopt,
                                        std::optional<QString> signature = std::nullopt);

    /// Without control and format characters, trimmed, at most 40 characters; nothing when empty.
    [[nodiscard]] static std::optional<QString> cleanSigned(QStringView text);

    /// The form that is sealed.
    [[nodiscard]] QByteArray toJson() const;
    /// Throws JsonError. A "signed" that is not text reads as absent; one that is, is cleaned.
    [[nodiscard]] static ShareMeta fromJson(QByteArrayView json);

    /// A signature text, cleaned as it is read; refused when nothing is left of it.
    struct SignedCodec {
        QString read(const Json::Value& value, Json::Reader& reader) const;
        Json::Value write(const QString& text, const Json::Writer& writer) const;
    };

    static auto json()
    {
        return Json::fields(Json::field("v", &ShareMeta::v), Json::field("items", &ShareMeta::items),
                            Json::field("sent", &ShareMeta::sent), Json::field("capsule", &ShareMeta::capsule),
                            Json::field("signed", &ShareMeta::signature, SignedCodec{}).lenient(std::nullopt));
    }

    friend bool operator==(const ShareMeta&, const ShareMeta&) = default;
};

} // namespace plivok
