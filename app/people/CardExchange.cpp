/*
 * Connects the people screen to the exchange model, the cards met nearby, the search by @name and
 * the clipboard. News from the Postbox enters through subscriptions: cards and refreshes go to the
 * model at once, while name upkeep and removals wait for the next event loop turn. Changes in the
 * model, the nearby cards or the search are all passed on as changed(). People are edited through
 * host_.updatePeople(), and background tasks run in scope_.
 */
#include "app/people/CardExchange.h"

#include "base/Strings.h"
#include "kit/identity/Handle.h"
#include "kit/ownid/NameDirectory.h"
#include "kit/relay/BoxClient.h"
#include "platform/HttpError.h"

#include <QTimer>

#include <algorithm>

namespace plivok {

// Members are built in the order they are declared, so host_ already exists when core_ takes a
// reference to it.
CardExchange::CardExchange(Parts parts)
    : postbox_(parts.postbox),
      http_(parts.http),
      clock_(parts.clock),
      nameServer_(std::move(parts.nameServer)),
      pasteboard_(std::move(parts.pasteboard)),
      host_(parts.postbox, std::move(parts.ownCards)),
      core_(
          host_, parts.secrets, noAccount(),
          [&http = parts.http, &clock = parts.clock](const UrlText& server) -> std::shared_ptr<PosterRegistry> {
              return std::make_shared<BoxClient>(server, http, clock);
          },
          parts.clock),
      nearby_(parts.clock)
{
    cards_ = postbox_.onCard.listen([this](const CardOutcome& outcome) { core_.apply(outcome); });
    boxReady_ = postbox_.onBoxReady.listen([this] {
        core_.refresh();
        later([this] { return postbox_.maintainNames(); });
    });
    // The list is copied into the task maker, because the reference the listener gets need not
    // live until the later turn.
    removals_ = postbox_.onPeopleRemoved.listen(
        [this](const std::vector<Person>& removed) { later([this, removed] { return core_.forget(removed); }); });
    // A new invitation raises both signals, first the general one, then its own.
    coreChanges_ = core_.changed.listen([this](PeopleExchange::Field field) {
        changed();
        if (field == PeopleExchange::Field::invite)
            inviteChanged();
    });
    nearbyChanges_ = nearby_.changed.listen([this] { changed(); });
    findChanges_ = finding_.changed.listen([this] { changed(); });
}

std::optional<QString> CardExchange::handle() const
{
    // There may be no names object at all, which reads the same as having no verified handle.
    auto* names = postbox_.names();
    return names ? names->verifiedHandle() : std::nullopt;
}

std::optional<QString> CardExchange::ownName() const
{
    const auto& card = postbox_.person().card();
    return card ? std::optional(card->name) : std::nullopt;
}

// Members go in reverse order of declaration: scope_ first, then the subscriptions, and only
// afterwards core_ and host_, which tasks and listeners refer to.
CardExchange::~CardExchange() = default;

QString CardExchange::noAccount()
{
    return tx("Otwórz Plivok na iPhonie przy tym Macu");
}

std::vector<FoundPerson> CardExchange::nearbyPeople() const
{
    std::vector<DeviceCard> cards;
    if (auto found = finding_.foundCard())
        cards.push_back(std::move(*found));
    cards.insert(cards.end(), nearby_.cards().begin(), nearby_.cards().end());
    const auto own = host_.deviceCard();
    const auto ownCards = host_.ownCards();
    const auto keys = host_.trustedKeys();
    return Nearby::people(cards, own ? std::optional(own->pub) : std::nullopt, host_.personKey(), ownCards,
                          clock_.now(), keys, host_.people());
}

void CardExchange::add(const FoundPerson& person, bool anyway)
{
    const auto seen = person.state.warning();
    if (seen && !anyway)
        return;
    // The lambda captures nothing on purpose: a coroutine's parameters live in its own frame,
    // while captures would vanish with the temporary lambda after this statement.
    scope_.spawn([](PeopleExchange& core, DeviceCard card, std::optional<Person::Warning> seen) -> Task<void> {
        co_await core.addFound(std::move(card), std::move(seen));
    }(core_, person.card, seen));
}

Task<void> CardExchange::find(QString typed, std::optional<QString> ownHandle)
{
    // The previous result goes first, so an old answer does not stand beside a new search.
    finding_.setResult(std::nullopt);
    if (!ownHandle) {
        finding_.setResult(FindState::Result::message(FindState::chooseOwnName()));
        co_return;
    }
    const auto handle = Handle::parse(typed);
    if (!handle) {
        finding_.setResult(FindState::Result::message(FindState::noSuchName()));
        co_return;
    }
    // Set only after the early exits above, which return without reaching the line that clears it.
    finding_.setSearching(true);
    std::optional<FindState::Result> result;
    try {
        // Thrown into this function's own handlers, so a missing server address becomes a message
        // by the same route as a failed lookup.
        if (!nameServer_)
            throw NameDirectoryError(NameDirectoryError::Case::unavailable);
        NameDirectory directory{*nameServer_, http_};
        const auto found = co_await directory.lookUp(*handle, host_.trustedKeys(), clock_.now());
        const auto mine = host_.personKey();
        // Keys and time are read again, since both may have changed while the lookup was awaited.
        const auto keys = host_.trustedKeys();
        const auto now = clock_.now();
        People::FoundOutcome outcome;
        // The outcome is filled in by the callback and read right below, so this relies on
        // updatePeople() running it before returning.
        host_.updatePeople([&](People& people) { outcome = people.found(found.card, mine, now, keys); });
        using Case = People::FoundOutcome::Case;
        switch (outcome.which) {
        case Case::known:
        case Case::stranger: {
            const auto own = host_.deviceCard();
            // The card passes through the same matching as the nearby list. If nothing comes out,
            // the answer is that there is no such name, so no card is reported as found that this
            // matching leaves out.
            const auto matched = Nearby::people({found.card}, own ? std::optional(own->pub) : std::nullopt, mine,
                                                host_.ownCards(), now, keys, host_.people());
            result = matched.empty() ? FindState::Result::message(FindState::noSuchName())
                                     : FindState::Result::found(found.card);
            break;
        }
        case Case::notSamePerson:
            if (outcome.person)
                result = FindState::Result::changedOwner(found.card, *outcome.person);
            else
                result = FindState::Result::message(FindState::noSuchName());
            break;
        case Case::mine:
            result = FindState::Result::message(core_.cardProblemText(found.card).value_or(tx("To Twoja wizytówka.")));
            break;
        }
    } catch (const HttpError& error) {
        // A lookup cut short was nobody's failure: it leaves no result, not a line that says it failed.
        if (error.code() != HttpError::Code::cancelled)
            result = FindState::Result::message(FindState::errorText(std::current_exception()));
    } catch (...) {
        result = FindState::Result::message(FindState::errorText(std::current_exception()));
    }
    // Still empty after a cancelled lookup. The result is placed before searching ends, so
    // listeners do not see an idle search whose answer is yet to come.
    finding_.setResult(std::move(result));
    finding_.setSearching(false);
}

Task<void> CardExchange::addAsNew(DeviceCard card, Person was)
{
    // The warning below quotes the proven @name, so a card that proves no person, or one without a
    // handle, is dropped silently.
    const auto proven = card.provenPerson(host_.trustedKeys(), clock_.now());
    if (!proven || !proven->handle)
        co_return;
    // Rebuilt from the arguments before the wait, to tell afterwards whether the same question is
    // still on show.
    const auto shown = FindState::Result::changedOwner(card, was);
    // The changed owner is passed as the warning already seen, since choosing to add as new
    // answers it.
    const auto added = co_await core_.addFound(card, Person::Warning::notSamePerson(*proven->handle, was.card.name));
    if (finding_.result() != shown)
        co_return; // the owner has moved on: a newer search or a dismissal holds the place
    switch (added.which) {
    case AddResult::Case::refused:
    case AddResult::Case::warned:
        finding_.setResult(FindState::Result::message(added.text));
        break;
    case AddResult::Case::done:
        finding_.setResult(std::nullopt);
        break;
    }
}

void CardExchange::copyInvite()
{
    const auto& invite = core_.invite();
    if (!invite || !pasteboard_.setText)
        return;
    pasteboard_.setText(invite->shareURL());
}

void CardExchange::pasteCard()
{
    // The clipboard is read now, not when the task runs. A missing reader function counts as an
    // empty clipboard.
    auto text = pasteboard_.text ? pasteboard_.text() : std::nullopt;
    scope_.spawn([](PeopleExchange& core, std::optional<QString> text) -> Task<void> {
        co_await core.addPasted(std::move(text));
    }(core_, std::move(text)));
}

Task<void> CardExchange::remove(Person person)
{
    // Checked before the block, so a person being worked on is left wholly untouched.
    if (core_.busy().contains(person.card.pub))
        co_return;
    // Blocked before the wait, and before person is moved from. decline() comes through here,
    // while removePerson() goes straight to core_ and skips this step.
    if (person.pin)
        postbox_.store().block(person.pin->person);
    co_await core_.remove(std::move(person));
}

void CardExchange::confirmNumber(const Person& person)
{
    std::optional<CardOutcome> outcome;
    const auto keys = host_.trustedKeys();
    const auto now = clock_.now();
    host_.updatePeople([&](People& people) { outcome = people.confirmNumber(person.id(), now, keys); });
    // Applied only after updatePeople() has returned, by the same path as an outcome arriving from
    // the Postbox.
    if (outcome)
        core_.apply(*outcome);
}

void CardExchange::copyImage(const QImage& image)
{
    // A null picture leaves the clipboard's content as it was.
    if (!image.isNull() && pasteboard_.setImage)
        pasteboard_.setImage(image);
}

std::optional<QString> CardExchange::problemWith(const DeviceCard& card) const
{
    return core_.cardProblemText(card);
}

void CardExchange::setMessage(QString message)
{
    core_.setMessage(std::move(message));
}

Task<void> CardExchange::addCard(DeviceCard card)
{
    co_await core_.addCard(std::move(card));
}

void CardExchange::later(std::function<Task<void>()> make)
{
    // Tying the timer to context_ drops a pending call when this object is destroyed, so the
    // captured this is not used afterwards. The task is not even made until the timer fires.
    QTimer::singleShot(0, &context_, [this, make = std::move(make)] { scope_.spawn(make()); });
}

} // namespace plivok
