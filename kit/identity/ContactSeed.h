#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace plivok {

/// A post id handed to a contact, and the seed it comes from when it was derived from one.
struct Grant {
    QString post;
    std::optional<QString> seed;

    friend bool operator==(const Grant&, const Grant&) = default;
};

/// Per-contact post ids: one seed per contact, from which each of the owner's mailboxes derives a post
/// id of its own, so the contact reaches every device through one secret.
class ContactSeed {
public:
    /// The post id of `seed` for `box`; nothing when the seed is not strict base64url of 32 bytes.
    [[nodiscard]] static std::optional<QString> post(QStringView seed, QStringView box);
    /// 32 fresh random bytes in base64url.
    [[nodiscard]] static QString newSeed();
};

} // namespace plivok
