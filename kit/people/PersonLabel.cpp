/*
 * Builds the label of a card's sender from whatever the card can prove, falling back to the card's
 * own name and device key.
 */
#include "kit/people/PersonLabel.h"

#include "base/Text.h"
#include "kit/identity/KeyMark.h"

namespace plivok {

QString PersonLabel::avatarLetter(QStringView name)
{
    const QString trimmed = Text::trimmed(name);
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    // Cutting by grapheme keeps a letter together with its combining marks.
    return Text::cutToGraphemes(trimmed, 1).toUpper();
}

PersonLabel PersonLabel::of(const DeviceCard& card, std::span<const QByteArray> keys, WallTime now)
{
    const std::optional<ProvenPerson> proven = card.provenPerson(keys, now);
    // A proof may hold without bringing a person card, and then the device card's name is used.
    const QString name = proven && proven->card ? proven->card->name : card.name;
    const Key32& key = proven ? proven->person : card.pub;
    PersonLabel label;
    label.letter = avatarLetter(name);
    if (proven && proven->handle) {
        label.title = u'@' + *proven->handle;
        label.subtitle = name;
    } else {
        label.title = name;
        label.mark = KeyMark::text(bytesOf(key));
    }
    return label;
}

} // namespace plivok
