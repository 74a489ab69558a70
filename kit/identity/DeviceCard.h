#pragma once

#include "base/Clock.h"
#include "base/Json.h"
#include "base/UrlText.h"
#include "kit/identity/DeviceKind.h"
#include "kit/identity/KeyBytes.h"
#include "kit/identity/ProvenPerson.h"
#include "kit/identity/Who.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>
#include <span>

namespace plivok {

class DeviceIdentity;

/// The public face of one device: its key, kind and name, where the relay reaches it, and the proof
/// of whose it is. The card itself is not signed; its sender proof is.
struct DeviceCard {
    static constexpr qsizetype maxNameLength = 64;
    /// The longest card link value read, and the longest card JSON inside it.
    static constexpr qsizetype maxLinkValue = 5462;
    static constexpr qsizetype maxLinkJson = 4096;
    static constexpr qsizetype maxPasted = 8192;

    int v = 1;
    QString id;
    DeviceKind kind = DeviceKind::iphone;
    QString name;
    Key32 pub{};
    std::optional<UrlText> server;
    std::optional<QString> box;
    std::optional<QString> post;
    std::optional<Who> who;
    std::optional<QString> seed;
    std::optional<QString> proof;
    std::optional<bool> asks;

    DeviceCard() = default;
    DeviceCard(const Key32& pub, DeviceKind kind, QStringView name, std::optional<UrlText> server = std::nullopt,
               std::optional<QString> box = std::nullopt, std::optional<QString> post = std::nullopt);
    DeviceCard(const DeviceIdentity& identity, DeviceKind kind, QStringView name,
               std::optional<UrlText> server = std::nullopt, std::optional<QString> box = std::nullopt,
               std::optional<QString> post = std::nullopt);

    [[nodiscard]] DeviceCard withPost(std::optional<QString> post) const;
    [[nodiscard]] DeviceCard withPost(std::optional<QString> post, std::optional<QString> seed) const;
    [[nodiscard]] DeviceCard withAsks(std::optional<bool> asks) const;
    [[nodiscard]] DeviceCard withWho(std::optional<Who> who) const;

    /// Only a card with a server, a box and a post can be sent parcels.
    [[nodiscard]] bool canReceive() const { return server && box && post; }

    /// Without invisible characters, without anything that reads as "@", trimmed, at most 64
    /// characters; the kind's word when nothing is left.
    [[nodiscard]] static QString cleanName(QStringView name, DeviceKind kind);

    /// Compact, keys sorted, "/" unescaped. Empty when it cannot be written.
    [[nodiscard]] QByteArray canonicalJSON() const;

    /// Reads one card. Throws DeviceCardError for anything that does not read; a bad proof, seed or
    /// request flag is dropped instead. Without an explicit choice, the process default decides
    /// whether plain http to localhost passes.
    [[nodiscard]] static DeviceCard fromJson(QByteArrayView json, std::optional<bool> allowsInsecureLocalhost = {});

    /// "vesmarick://card?c=" and the base64url of the canonical JSON.
    [[nodiscard]] QString url() const;
    /// The link to show and hand out: no seed, proof or request flag, and no embedded person card.
    [[nodiscard]] QString shareURL() const;

    /// The card in a card link, without seed and proof; nothing when the link holds none.
    [[nodiscard]] static std::optional<DeviceCard> fromUrl(const UrlText& url,
                                                           std::optional<bool> allowsInsecureLocalhost = {});
    /// A card link pasted as text, blanks around it allowed.
    [[nodiscard]] static std::optional<DeviceCard> fromPasted(QStringView text);

    /// Who the card's sender proof proves it belongs to, checked against the card's key, kind, server
    /// and box. An @name counts only when a name proof holds under one of `trustedKeys` at `now`.
    [[nodiscard]] std::optional<ProvenPerson> provenPerson(std::span<const QByteArray> trustedKeys, WallTime now) const;

    /// The card's contact seed, when it derives exactly the card's post for the card's box.
    [[nodiscard]] std::optional<QString> verifiedSeed() const;

    friend bool operator==(const DeviceCard&, const DeviceCard&) = default;
};

/// Nested cards: any failure of the card is a JsonError, and the reading option decides localhost.
template <>
struct Json::Codec<DeviceCard> {
    static DeviceCard read(const Value& value, Reader& reader);
    static Value write(const DeviceCard& card, const Writer& writer);
};

} // namespace plivok
