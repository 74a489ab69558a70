/*
 * Turns a notice and its context into the words, buttons and face that are shown. of() picks a
 * branch by the type held in the notice, with arrivals and parcels sharing arrivalWords(), then
 * derives the announcement and typesets the title and subtitle. faceOf() works separately, from
 * the notice alone. Nothing is kept between calls, so a change in the clipboard, the copied flag
 * or the progress shows up only when of() is called again.
 */
#include "app/statusbar/NoticeWords.h"

#include "base/PolishText.h"
#include "base/Strings.h"
#include "kit/model/CodeAgent.h"
#include "kit/model/TransferPace.h"
#include "kit/parcels/ReceiveError.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace plivok {

namespace {

QString dot()
{
    // of() searches for this exact string to turn it into a comma, so the separators written
    // inside the translated texts have to match it.
    return QStringLiteral(" · ");
}

QString oneLine(QString text)
{
    return text.replace(u'\n', u' ');
}

/// The folder's own name, also when its path ends in a slash.
QString folderName(const QString& folder)
{
    // Skipping empty parts gives "proj" for "/home/a/proj/". A bare "/" has no parts and comes
    // back as it is.
    const auto parts = folder.split(u'/', Qt::SkipEmptyParts);
    return parts.isEmpty() ? folder : parts.last();
}

QString clipboardWords(qsizetype listed)
{
    return listed < 2 ? tx("W schowku · ⌘V") : tx("%lld rzeczy w schowku · ⌘V", qint64(listed));
}

/// What an arrival or a parcel says of itself, and what it offers.
void arrivalWords(NoticeWords& words, const Arrival& arrival, const std::optional<QString>& sender, std::int64_t count,
                  bool inClipboard, const NoticeWords::Context& context)
{
    // Counts everything on the clipboard, not just this parcel: with three arrivals listed, the
    // notice for one of them speaks of three things.
    const auto listedCount = qsizetype(context.inClipboard.size());
    const bool listed = inClipboard && std::ranges::find(context.inClipboard, arrival.id) != context.inClipboard.end();
    const bool missed = NoticeWords::missedDownloads(arrival, context.downloads);

    if (arrival.kind == ItemKind::text)
        words.title =
            listed ? (listedCount > 1 ? clipboardWords(listedCount) : tx("Tekst w schowku · ⌘V")) : tx("Tekst");
    else
        words.title = arrival.name;

    const QString from = sender ? *sender + dot() : QString{};
    // The order decides: a text shows its own words even when listed, and a file outside Downloads
    // says so before the clipboard is mentioned. A parcel of 3 from "Biuro" that is not on the
    // clipboard reads "Biuro · 3 rzeczy · Pobrane".
    if (arrival.text)
        words.subtitle = from + oneLine(*arrival.text);
    else if (missed)
        words.subtitle = sender ? tx("%@ · Nie trafiło do Pobranych", *sender) : tx("Nie trafiło do Pobranych");
    else if (listed)
        words.subtitle = from + clipboardWords(listedCount);
    else if (sender)
        words.subtitle =
            tx("%@%@ · Pobrane", *sender, count < 2 ? QString{} : dot() + tx("%lld rzeczy", qint64(count)));
    else
        words.subtitle = count < 2 ? tx("W Pobranych") : tx("%lld rzeczy w Pobranych", qint64(count));
    // Where the thing went and how to paste it ends the line, and it must not be the part cut off: on
    // this desktop the shortcut's words and the font are wider, so a sender's name and a count can
    // take the line past the words' limit. Such a line goes on below; a text's own words stay one line.
    if (!arrival.text)
        words.subtitleLines = 2;

    words.reveals = arrival.url;
    // After the copy button is pressed this is false even if the arrival is now listed, so the
    // button stays and can say it was copied.
    const bool onClipboard = !context.copied && listed;
    // A missed file offers just the way to the permissions; copy and open are left out.
    if (missed) {
        words.buttons.push_back({NoticeButton::Action::allow, tx("Pozwól"), {}, {}});
        return;
    }
    if (onClipboard && !arrival.url)
        return;
    if (!onClipboard)
        words.buttons.push_back(
            context.copied ? NoticeButton{NoticeButton::Action::copy, tx("Skopiowano"), QStringLiteral("checkmark"),
                                          tx("Kopiuj do schowka")}
                           : NoticeButton{NoticeButton::Action::copy, tx("Kopiuj"), {}, tx("Kopiuj do schowka")});
    // A file not on the clipboard gets copy and open, a listed one gets open alone, and a just
    // copied one keeps only the copied button.
    if (!context.copied && arrival.url)
        words.buttons.push_back({NoticeButton::Action::open, tx("Otwórz"), {}, {}});
}

} // namespace

QString NoticeWords::firstWords(const QString& text)
{
    // With Unicode properties on, \s also matches spaces such as the no-break one, so words joined
    // by it are counted apart.
    static const QRegularExpression space{QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption};
    auto pieces = text.split(space, Qt::SkipEmptyParts);
    if (pieces.size() > 12)
        pieces.resize(12);
    return pieces.join(u' ');
}

QString NoticeWords::receivingDetail(const IncomingNow& progress)
{
    // Rounding down keeps 100% for a finished transfer: 0.999 gives 99%. The clamp keeps a
    // fraction outside 0 to 1 from showing as a negative number or more than 100%.
    const QString done = progress.secondsLeft
                             ? TransferPace::remainingText(*progress.secondsLeft)
                             : QString::number(int(std::floor(std::clamp(progress.fraction, 0.0, 1.0) * 100))) + u'%';
    return done + dot() + progress.detail;
}

bool NoticeWords::missedDownloads(const Arrival& arrival, const std::filesystem::path& downloads)
{
    return arrival.isOutside(downloads);
}

NoticeFace NoticeWords::faceOf(const Notice& notice)
{
    NoticeFace face;
    // Covers both arrivals and parcels, so neither reaches the switch below.
    if (const auto* arrival = notice.arrival()) {
        face.look = NoticeFace::Look::thing;
        face.file = arrival->url;
        face.kind = arrival->kind;
        if (arrival->kind == ItemKind::text)
            face.words = firstWords(arrival->text.value_or(QString{}));
        return face;
    }
    switch (notice.kind()) {
    case Notice::Kind::session: {
        const auto& session = std::get<PlivSession>(notice.value);
        // With attachments, the first one stands for the session and is treated as a photo
        // whatever its file type.
        if (session.attachments.empty()) {
            face.look = NoticeFace::Look::prompt;
        } else {
            face.look = NoticeFace::Look::thing;
            face.file = std::filesystem::path(session.attachments.front().toStdString());
            face.kind = ItemKind::photo;
        }
        break;
    }
    case Notice::Kind::noSpace: {
        face.look = NoticeFace::Look::symbol;
        switch (std::get<ReceiveShortfall>(notice.value).kind) {
        case ItemKind::photo:
            face.symbol = QStringLiteral("photo");
            break;
        case ItemKind::video:
            face.symbol = QStringLiteral("film");
            break;
        case ItemKind::text:
            face.symbol = QStringLiteral("text.alignleft");
            break;
        default:
            face.symbol = QStringLiteral("doc");
        }
        break;
    }
    case Notice::Kind::parcelStuck:
    case Notice::Kind::sessionFailed:
    case Notice::Kind::parcelDamaged:
        face.look = NoticeFace::Look::symbol;
        face.symbol = QStringLiteral("exclamationmark");
        break;
    // A transfer under way ends here and keeps the blank look.
    default:
        break;
    }
    return face;
}

NoticeWords NoticeWords::of(const Notice& notice, const Context& context)
{
    NoticeWords words;
    // The chain has no final else: a type added to the variant without its own branch still
    // compiles and gives empty words.
    std::visit(
        [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, Arrival>) {
                // A lone arrival has no sender and counts as one; passing true leaves the
                // clipboard list alone to decide whether it is listed.
                arrivalWords(words, value, std::nullopt, 1, true, context);
            } else if constexpr (std::is_same_v<T, ParcelNotice>) {
                arrivalWords(words, value.first, value.sender, value.count, value.inClipboard, context);
            } else if constexpr (std::is_same_v<T, Notice::ParcelStuck>) {
                words.title = value.headline;
                words.subtitle = tx("Spróbuję ponownie później");
            } else if constexpr (std::is_same_v<T, PlivSession>) {
                words.title = tx("Sesja w %@ ruszyła", folderName(value.folder));
                words.subtitle = oneLine(value.prompt);
                words.buttons.push_back(
                    {NoticeButton::Action::showSession, tx("Pokaż w %@", shortName(value.tool())), {}, {}});
            } else if constexpr (std::is_same_v<T, Notice::SessionFailed>) {
                words.title = tx("Sesja nie ruszyła");
                words.subtitle = value.reason;
            } else if constexpr (std::is_same_v<T, ReceiveShortfall>) {
                words.title = tx("Nie zmieściło się");
                words.subtitle = value.text();
                words.subtitleLines = 2;
                words.buttons.push_back({NoticeButton::Action::freeSpace, tx("Zwolnij miejsce"), {}, {}});
            } else if constexpr (std::is_same_v<T, Notice::ParcelDamaged>) {
                words.title = ReceiverText::damagedParcel();
            } else if constexpr (std::is_same_v<T, Notice::Receiving>) {
                words.digits = true;
                // Without progress the title stays empty and there is no subtitle.
                if (context.progress) {
                    words.title = context.progress->title;
                    words.subtitle = receivingDetail(*context.progress);
                }
            }
        },
        notice.value);

    // Built before typesetting, so the separator is searched for in unchanged text. "foto.jpg"
    // with "Biuro · Pobrane" is read as "foto.jpg. Biuro, Pobrane".
    words.announcement = words.subtitle ? words.title + QStringLiteral(". ") + *words.subtitle : words.title;
    words.announcement.replace(dot(), QStringLiteral(", "));
    words.title = PolishText::typeset(words.title);
    if (words.subtitle)
        words.subtitle = PolishText::typeset(*words.subtitle);
    words.titleLines = words.subtitle ? 1 : 2;
    return words;
}

} // namespace plivok
