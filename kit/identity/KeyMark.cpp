/*
 * Derives a short mark from a key by hashing it under its own signing label and spelling the
 * leading bits as characters.
 */
#include "kit/identity/KeyMark.h"

#include "base/Sha256.h"
#include "kit/identity/SigningLabel.h"

namespace plivok {

QString KeyMark::text(QByteArrayView key)
{
    const auto digest = Sha256::hash(labelledMessage(SigningLabel::keyMark, key));
    const std::uint32_t top = (std::uint32_t(digest[0]) << 16) | (std::uint32_t(digest[1]) << 8) | digest[2];
    QString mark;
    // Takes five bits at a time from the top of 24 and leaves the lowest four unused: bytes FF 00
    // 00 give "ZW00".
    for (const int shift : {19, 14, 9, 4})
        mark += QChar::fromLatin1(alphabet[(top >> shift) & 31]);
    return mark;
}

} // namespace plivok
