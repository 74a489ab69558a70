/*
 * Builds requests whose text and numbers stay in bounds, and makes and checks the ids that name
 * them. make() runs its text through clean() but leaves the id unchecked, so a caller holding a
 * foreign id has to test it first.
 */
#include "capsules/AskNote.h"

#include "base/Base64Url.h"
#include "base/Random.h"
#include "base/Text.h"

#include <algorithm>

namespace plivok {

AskWant askWant(std::string_view raw)
{
    return fromRawValue<AskWant>(raw).value_or(AskWant::any);
}

QString AskNote::clean(QStringView text)
{
    QStringList pieces;
    QString piece;
    // White space is tested before control characters go, so a character that is both still parts
    // two words. A piece left empty is dropped and adds no second space.
    const auto flush = [&] {
        const QString kept = Text::removingControlCharacters(piece);
        if (!kept.isEmpty())
            pieces.push_back(kept);
        piece.clear();
    };
    for (const QString& character : Text::graphemes(text)) {
        if (Text::isWhitespace(QStringView(character)))
            flush();
        else
            piece += character;
    }
    // The last word has no white space after it and would be lost without this.
    flush();
    return Text::cutToGraphemes(pieces.join(u' '), 240);
}

AskNote AskNote::make(QString id, QStringView text, AskWant want, std::int64_t ttl, std::optional<std::int64_t> seconds)
{
    AskNote note;
    note.id = std::move(id);
    note.text = clean(text);
    note.want = want;
    note.ttl = std::clamp<std::int64_t>(ttl, 60, 900);
    // A length given for any other want is dropped; for a video, 90 becomes 60 and 0 becomes 1.
    if (want == AskWant::video && seconds)
        note.seconds = std::clamp<std::int64_t>(*seconds, 1, 60);
    return note;
}

QString randomID()
{
    return Base64Url::encode(Random::bytes(16));
}

bool isBase64URLID(QStringView text)
{
    if (text.size() != 22)
        return false;
    return std::ranges::all_of(text, [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'-'
               || u == u'_';
    });
}

} // namespace plivok
