/*
 * Presents the state of a PeopleSource to QML as properties and three row lists, and hands the
 * owner's clicks back to it. A change in the source runs update(), which rebuilds the lists and
 * emits `changed`, so that bound properties read the source again. Showing the screen, opening the
 * menu and a new invitation all lead to advertise(), which decides what devices nearby are
 * offered. Clicks bring a key or an id that is looked up in the source's present list, and one
 * whose entry is gone does nothing. A card given without a warning takes two calls, give() and
 * then land().
 */
#include "app/people/PeopleScreen.h"

#include "app/people/CardExchange.h"
#include "app/people/PeopleSource.h"
#include "app/people/PeopleWords.h"
#include "app/ui/QrCode.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace plivok {

PeopleScreen::PeopleScreen(PeopleSource& exchange, QString macName, Clock& clock, QObject* parent)
    : QObject(parent),
      exchange_(exchange),
      macName_(std::move(macName)),
      clock_(clock),
      requests_(PeopleWords::rowRoles()),
      contacts_(PeopleWords::rowRoles()),
      nearby_(PeopleWords::circleRoles())
{
    changes_ = exchange.changed.listen([this] { update(); });
    inviteChanges_ = exchange.inviteChanged.listen([this] { advertise(); });
    // The listeners hear only later changes, so the lists are filled here with what the source
    // already holds.
    update();
}

PeopleScreen::~PeopleScreen()
{
    // Nothing is advertised once nobody can see the card.
    exchange_.showNearby(std::nullopt);
}

bool PeopleScreen::canSend() const
{
    return exchange_.canSend();
}

bool PeopleScreen::showsCard() const
{
    const auto invite = exchange_.invite();
    // A link that can't be made into a QR code counts as no card: the box takes its place and
    // advertise() offers nothing nearby.
    return canSend() && invite && QrCode::encode(invite->shareURL().toUtf8());
}

QString PeopleScreen::inviteLink() const
{
    const auto invite = exchange_.invite();
    return invite ? invite->shareURL() : QString();
}

QString PeopleScreen::boxText() const
{
    if (!canSend())
        return CardExchange::noAccount();
    return exchange_.inviteProblem().value_or(QString());
}

std::optional<QString> PeopleScreen::ownHandle() const
{
    return exchange_.handle();
}

QString PeopleScreen::handle() const
{
    return ownHandle().value_or(QString());
}

QString PeopleScreen::ownName() const
{
    return exchange_.ownName().value_or(QString());
}

QString PeopleScreen::message() const
{
    return exchange_.message().value_or(QString());
}

bool PeopleScreen::hasPeople() const
{
    return !exchange_.people().list.empty();
}

bool PeopleScreen::searching() const
{
    return exchange_.finding().searching();
}

QString PeopleScreen::findKind() const
{
    const auto& result = exchange_.finding().result();
    // A found card appears among the people nearby, so nothing stands under the field for it.
    if (!result || result->which == FindState::Result::Case::card)
        return {};
    return result->which == FindState::Result::Case::message ? QStringLiteral("message") : QStringLiteral("changed");
}

QString PeopleScreen::findMessage() const
{
    const auto& result = exchange_.finding().result();
    return result && result->which == FindState::Result::Case::message ? result->text : QString();
}

QVariantMap PeopleScreen::found() const
{
    const auto& result = exchange_.finding().result();
    if (!result || result->which != FindState::Result::Case::notSamePerson || !result->card || !result->was)
        return {};
    const auto keys = exchange_.trustedKeys();
    return PeopleWords::foundChanged(*result->card, *result->was, busy(*result->card), keys, clock_.now());
}

bool PeopleScreen::busy(const DeviceCard& card) const
{
    return exchange_.busy().contains(card.pub);
}

void PeopleScreen::update()
{
    // One reading of the clock serves the whole pass, so that all rows and circles are judged at
    // the same moment.
    const auto now = clock_.now();
    const auto mine = exchange_.personKey();
    std::vector<QVariantMap> requests, contacts;
    // The state alone sorts people: someone asking who also carries a warning is still listed with
    // the requests.
    for (const auto& person : exchange_.people().list)
        (person.state == Person::State::asking ? requests : contacts)
            .push_back(PeopleWords::row(person, mine, busy(person.card), now));
    requests_.show(std::move(requests));
    contacts_.show(std::move(contacts));

    const auto keys = exchange_.trustedKeys();
    std::vector<QVariantMap> circles;
    for (const auto& person : exchange_.nearbyPeople()) {
        const auto landed = landed_.find(person.card.id);
        circles.push_back(
            PeopleWords::circle(person, busy(person.card), landed == landed_.end() ? 0 : landed->second, keys, now));
    }
    nearby_.show(std::move(circles));
    emit changed();
}

void PeopleScreen::refresh()
{
    update();
    advertise();
    // While the screen is hidden a new own card is left alone, since setShown(true) prepares the
    // invitation in any case.
    if (shown_ && exchange_.deviceCard() != preparedFor_)
        prepareInvite();
}

void PeopleScreen::prepareInvite()
{
    // Noted before the task starts, so that a refresh() during the preparation doesn't begin it
    // again for the same card.
    preparedFor_ = exchange_.deviceCard();
    // A newer own card takes the place of a preparation still under way for the old one.
    preparing_.cancel();
    preparing_ = scope_.spawn(exchange_.prepareInvite());
}

void PeopleScreen::setShown(bool shown)
{
    // Without this a repeated `true` would cancel the preparation under way and start it over.
    if (shown == shown_)
        return;
    shown_ = shown;
    if (shown) {
        prepareInvite();
    } else {
        preparing_.cancel();
        // The result and the flag go with the screen; as long as the flag stood, find() would turn
        // away a new text.
        exchange_.finding().setResult(std::nullopt);
        exchange_.finding().setSearching(false);
    }
    // Comes after shown_ is set, because advertise() reads it.
    advertise();
    emit changed();
}

void PeopleScreen::setMenuOpen(bool open)
{
    if (open == menuOpen_)
        return;
    menuOpen_ = open;
    advertise();
}

void PeopleScreen::advertise()
{
    // All three must hold; as soon as one fails, the call below passes no card and the advertising
    // stops.
    const bool visible = shown_ && menuOpen_ && showsCard();
    exchange_.showNearby(visible ? exchange_.inviteNearby() : std::nullopt);
}

std::optional<Person> PeopleScreen::person(const QString& key) const
{
    // The list comes back by value. It is kept in a local so that the iterator and end() belong to
    // the same copy.
    const auto people = exchange_.people();
    const auto at = std::ranges::find_if(people.list, [&](const Person& p) { return PeopleWords::entryKey(p) == key; });
    return at == people.list.end() ? std::nullopt : std::optional(*at);
}

std::optional<FoundPerson> PeopleScreen::nearbyPerson(const QString& id) const
{
    for (auto& person : exchange_.nearbyPeople())
        if (person.card.id == id)
            return person;
    return std::nullopt;
}

void PeopleScreen::copyInvite()
{
    exchange_.copyInvite();
    // Each click copies the link, but a later one doesn't prolong the mark: after clicks at 0 and
    // 1000 ms it goes at 1500 ms.
    if (copied_)
        return; // the wait runs from the first click
    copied_ = true;
    copiedClear_ = clock_.after(copiedFor, [this] {
        copied_ = false;
        emit changed();
    });
    emit changed();
}

void PeopleScreen::pasteCard()
{
    exchange_.pasteCard();
}

void PeopleScreen::accept(const QString& key)
{
    if (auto found = person(key))
        scope_.spawn(exchange_.accept(std::move(*found)));
}

void PeopleScreen::reject(const QString& key)
{
    if (auto found = person(key))
        scope_.spawn(exchange_.decline(std::move(*found)));
}

void PeopleScreen::addAnyway(const QString& key)
{
    // The source wants the person's id here, not the entry key the row sent, so the lookup also
    // translates one into the other.
    if (auto found = person(key))
        scope_.spawn(exchange_.addAnyway(found->id()));
}

void PeopleScreen::remove(const QString& key)
{
    if (auto found = person(key))
        scope_.spawn(exchange_.removePerson(std::move(*found)));
}

void PeopleScreen::confirmNumber(const QString& key)
{
    if (auto found = person(key))
        exchange_.confirmNumber(*found);
}

bool PeopleScreen::give(const QString& id)
{
    using Case = NearbyPerson::State::Case;
    // One flight at a time: clicks on other circles are refused too until land() empties flying_.
    if (flying_)
        return false;
    auto found = nearbyPerson(id);
    // Circles with a warning have to go through confirm(). People waiting or already added, and
    // those an operation is working on, are refused as well.
    if (!found || (found->state.which != Case::stranger && found->state.which != Case::asking) || busy(found->card))
        return false;
    flying_ = std::move(found);
    emit changed();
    return true;
}

void PeopleScreen::land()
{
    if (!flying_)
        return;
    const auto person = std::move(*flying_);
    // Emptied before the source is called, so that whoever hears of a change during add() finds
    // the flight over, and a second land() does nothing.
    flying_.reset();
    // An id not met before starts at 0, so its first landing gives 1. The count only grows, which
    // makes a second landing on the same circle visible as a change.
    ++landed_[person.card.id];
    exchange_.add(person, false);
    // The landing count belongs to the screen, not to the source, so the circles are rebuilt here
    // without waiting for the source to report a change.
    update();
}

void PeopleScreen::confirm(const QString& id)
{
    // `true` carries the owner's consent to the warning, where land() passes false.
    if (auto found = nearbyPerson(id))
        exchange_.add(*found, true);
}

void PeopleScreen::copyCode()
{
    const auto invite = exchange_.invite();
    if (invite)
        exchange_.copyImage(codeCard(invite->shareURL(), 3));
}

QString PeopleScreen::typed(const QString& text)
{
    const auto& result = exchange_.finding().result();
    // Typing takes away only a message; a found card or a changed identity stays until it is dealt
    // with.
    if (result && result->which == FindState::Result::Case::message)
        exchange_.finding().setResult(std::nullopt);
    return FindState::cleaned(text);
}

void PeopleScreen::find(const QString& text)
{
    if (exchange_.finding().searching() || text.isEmpty())
        return;
    // The text and the @name are parameters, not captures: parameters live in the coroutine's own
    // frame, while captures would be gone with the lambda at the end of this statement, before the
    // task has finished.
    scope_.spawn([](PeopleScreen& screen, QString text, std::optional<QString> handle) -> Task<void> {
        co_await screen.exchange_.find(std::move(text), std::move(handle));
        // The source leaves its outcome in finding(), so it is read after the wait. A message or
        // no result at all leaves the text in the field.
        const auto& result = screen.exchange_.finding().result();
        emit screen.searchEnded(result && result->which != FindState::Result::Case::message);
    }(*this, text, ownHandle()));
}

void PeopleScreen::addFoundAsNew()
{
    const auto& result = exchange_.finding().result();
    // The same conditions as in found(), tested again because the result may have changed since
    // the row was drawn.
    if (!result || result->which != FindState::Result::Case::notSamePerson || !result->card || !result->was)
        return;
    if (busy(*result->card))
        return;
    // The task takes the card and the person by value, so clearing the result meanwhile doesn't
    // touch them.
    scope_.spawn(exchange_.addAsNew(*result->card, *result->was));
}

void PeopleScreen::declineFound()
{
    exchange_.finding().setResult(std::nullopt);
}

void PeopleScreen::leave()
{
    exchange_.setMessage(std::nullopt);
}

QImage PeopleScreen::codeCard(const QString& link, int scale)
{
    const auto code = QrCode::encode(link.toUtf8());
    if (!code || scale <= 0)
        return {};
    // Sizes are points times `scale`. At 3 the card is 432 pixels wide and the code 384, with 24
    // left on each side (8 + 128 + 8 = 144 points).
    const int side = 144 * scale;
    QImage card{side, side, QImage::Format_ARGB32_Premultiplied};
    card.fill(Qt::transparent);
    QPainter painter{&card};
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, 0, side, side), 12.0 * scale, 12.0 * scale);
    painter.fillPath(rounded, Qt::white);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Every module a sharp square: scaled without smoothing.
    const QImage modules =
        code->image(1).scaled(128 * scale, 128 * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    painter.drawImage(QPoint(8 * scale, 8 * scale), modules);
    return card;
}

} // namespace plivok
