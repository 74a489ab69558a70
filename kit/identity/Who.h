#pragma once

#include "base/Json.h"
#include "base/UrlText.h"
#include "kit/identity/KeyBytes.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace plivok {

class PersonIdentity;

/// The proof in a device card that the device belongs to a person. Either the person's signed card,
/// which lists the device (full form), or 104 bytes in which the person key signs the device's key
/// and mailbox (short form). Holds bytes as read; DeviceCard::provenPerson decides what they prove.
struct Who {
    /// The former key's signature that the person moved to the key of this proof.
    struct Moved {
        QByteArray old;
        QByteArray sig;

        /// Signed by the former identity; an empty signature when signing fails.
        [[nodiscard]] static Moved make(const PersonIdentity& from, const Key32& to);
        /// The former key, then the new one.
        [[nodiscard]] static QByteArray statement(QByteArrayView old, QByteArrayView to);

        friend bool operator==(const Moved&, const Moved&) = default;
    };

    static constexpr qsizetype shortSize = 104;
    static constexpr qsizetype maxCardBytes = 4096;

    std::optional<QByteArray> card;
    std::optional<QByteArray> sig;
    std::optional<QByteArray> shortForm;
    std::optional<QString> handle;
    std::optional<QByteArray> proof;
    std::optional<Moved> moved;

    /// A short form for one device, with an optional @name and its name proof.
    [[nodiscard]] static Who make(const PersonIdentity& person, const Key32& pub, const std::optional<UrlText>& server,
                                  const std::optional<QString>& box, std::optional<QString> handle = std::nullopt,
                                  std::optional<QByteArray> proof = std::nullopt);
    /// A full form from a signed card.
    [[nodiscard]] static Who full(QByteArray card, QByteArray sig, std::optional<QByteArray> proof = std::nullopt,
                                  std::optional<Moved> moved = std::nullopt);

    /// What the person key signs for one device: person key, born (8 bytes big-endian), device key,
    /// the server's text, one zero byte, the box. Kind and name are left out, so they may change.
    [[nodiscard]] static QByteArray deviceStatement(QByteArrayView person, std::int64_t born, QByteArrayView pub,
                                                    const std::optional<UrlText>& server,
                                                    const std::optional<QString>& box);

    [[nodiscard]] bool carriesCard() const { return card.has_value(); }

    friend bool operator==(const Who&, const Who&) = default;
};

template <>
struct Json::Codec<Who::Moved> {
    static Who::Moved read(const Value& value, Reader& reader);
    static Value write(const Who::Moved& moved, const Writer& writer);
};

/// Refuses with JsonError whatever does not read; the card reader drops such a proof.
template <>
struct Json::Codec<Who> {
    static Who read(const Value& value, Reader& reader);
    static Value write(const Who& who, const Writer& writer);
};

} // namespace plivok
