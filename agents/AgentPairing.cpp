/*
 * Runs a pairing as coroutines over the relay, the agent store and the parcel sender. pair checks
 * the link, registers the mailbox and poster, sends the hello and only then sets pending_; confirm
 * saves the agent and hands over to finishDelivery, which polls until the hello is taken and then
 * switches the mailbox key. pending_ is the shared state: abandon empties it before its first
 * wait, and the other tasks compare it with their own copy after waiting to notice a cancel.
 * resume enters the same paths from a stored state.
 */
#include "agents/AgentPairing.h"

#include "agents/AgentKeys.h"
#include "base/PrivateFile.h"
#include "kit/relay/RelayAPIError.h"

#include <QUuid>

#include <algorithm>

namespace plivok {

namespace fs = std::filesystem;

namespace {

using Failure = AgentPairingError::Case;

bool isNotFound(const RelayAPIError& error)
{
    return error.which() == RelayAPIError::Case::notFound;
}

} // namespace

AgentPairing::AgentPairing(AgentLink link, Parts parts) : link_(std::move(link)), parts_(std::move(parts)) {}

// Used for comparing only: spellings that differ in letter case or trailing slashes count as the
// same relay.
QString AgentPairing::normalizedServer(const UrlText& server)
{
    QString text = server.text().toLower();
    while (text.endsWith(u'/'))
        text.chop(1);
    return text;
}

// Memory changes first, then persist is told; an empty value tells it that no pairing is under
// way.
void AgentPairing::setPending(std::optional<Pending> pending)
{
    pending_ = std::move(pending);
    if (parts_.persist)
        parts_.persist(pending_);
}

Task<QStringList> AgentPairing::pair()
{
    const WallTime now = parts_.clock.now();
    // All checks up to the derivations come before the first relay change, so their failures need
    // no undo.
    if (link_.isExpired(now))
        throw AgentPairingError(Failure::expired);
    if (normalizedServer(link_.server) != normalizedServer(parts_.client.server()))
        throw AgentPairingError(Failure::wrongServer, parts_.client.server().text());
    if (!parts_.token || parts_.token->isEmpty())
        throw AgentPairingError(Failure::noAccount);
    const auto active = co_await offThread([store = parts_.store] { return store.activeEntries(); });
    if (std::ranges::any_of(active, [&](const AgentEntry& entry) { return entry.id == link_.id; }))
        throw AgentPairingError(Failure::alreadyAdded);
    // An id blocks the pairing only while activeEntries lists it, a mailbox as long as entries
    // does, hence the two reads.
    const auto all = co_await offThread([store = parts_.store] { return store.entries(); });
    if (link_.box == parts_.keys.box
        || std::ranges::any_of(all, [&](const AgentEntry& entry) { return entry.box == link_.box; }))
        throw AgentPairingError(Failure::badLink);

    // post is the id this device uses to write into the agent's mailbox, seed feeds the shared
    // derivations, and newKey later replaces the key that the link gave away.
    const QString post = BoxKeys::random256();
    const QString seed = BoxKeys::random256();
    const QString newKey = BoxKeys::random256();
    const Key32 devicePub = parts_.identity.publicKey();
    // Bound to this device's own mailbox. The agent can derive the same id from the seed in the
    // greeting and the box in the card.
    const auto contactPost = AgentKeys::post(seed, parts_.keys.box);
    const auto proof = AgentKeys::deviceProof(seed, bytesOf(devicePub));
    if (!contactPost || !proof)
        throw AgentPairingError(Failure::rejected);
    DeviceCard hello{devicePub, parts_.me.kind, parts_.me.name, parts_.me.server, parts_.keys.box, contactPost};
    hello.proof = *proof;
    hello.asks = parts_.me.asks;

    try {
        // Outside the undo below: when this call throws, the poster has not been added and no
        // hello was sent.
        co_await parts_.client.registerBox({link_.box, link_.key, post}, *parts_.token);
    } catch (const RelayAPIError& error) {
        if (error.which() == RelayAPIError::Case::status && error.httpStatus() == 409
            && error.code() == QStringLiteral("too_many_boxes"))
            throw AgentPairingError(Failure::tooManyBoxes);
        throw;
    }

    // co_await is not allowed inside a catch block, so the exception is carried out and rethrown
    // after the undo.
    std::exception_ptr failure;
    std::optional<SentParcel> sent;
    try {
        co_await parts_.client.addPoster(*contactPost, QStringLiteral("contact"), parts_.keys.box, parts_.keys.readKey);
        sent = co_await sendHello(post, seed, newKey, std::move(hello));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await undoRegistration(*contactPost);
        std::rethrow_exception(failure);
    }
    // Set only once the hello is out, because abandon needs the sent parcel to withdraw it.
    setPending(Pending{link_, post, seed, newKey, *sent, false});
    co_return AgentKeys::emoji(bytesOf(link_.pub), bytesOf(devicePub), seed).value_or(QStringList{});
}

// Each step has its own try, so a failed poster removal does not keep the mailbox from being
// deleted, and the caller can still rethrow the first error.
Task<void> AgentPairing::undoRegistration(QString contactPost)
{
    try {
        co_await parts_.client.removePoster(contactPost, parts_.keys.box, parts_.keys.readKey);
    } catch (...) {
    }
    try {
        co_await parts_.client.deleteBox(link_.box, link_.key);
    } catch (...) {
    }
}

Task<SentParcel> AgentPairing::sendHello(QString post, QString seed, QString newKey, DeviceCard hello)
{
    // The fresh UUID keeps the files of two pairings in the same work folder apart.
    const fs::path folder =
        parts_.work / ("agent-hello-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString());
    const auto removeFolder = [folder] {
        // The error_code form does not throw on a file system error, which would otherwise replace
        // the failure being handled.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    };
    try {
        Json::Value greeting = Json::Value::object();
        greeting["key"] = newKey.toStdString();
        greeting["seed"] = seed.toStdString();
        greeting["v"] = 1;
        co_await offThread([folder, greeting, card = hello.canonicalJSON()] {
            PrivateFile::write(Json::dump(greeting, Json::Options{.sortedKeys = true}), folder / "powitanie.json");
            PrivateFile::write(card, folder / "wizytowka.json");
        });
    } catch (...) {
        removeFolder();
        throw;
    }
    // The recipient's card is built from the link, with post as the id to write under.
    const DeviceCard agent{link_.pub, DeviceKind::agent, link_.name, link_.server, link_.box, post};
    std::vector<ShareSource> sources{
        {folder / "powitanie.json", QStringLiteral("powitanie.json"), ItemKind::agentHello},
        {folder / "wizytowka.json", QStringLiteral("wizytowka.json"), ItemKind::card}};
    std::exception_ptr failure;
    std::optional<SentParcel> sent;
    try {
        sent = co_await parts_.sender.send(std::move(sources), agent, link_.name, false, std::nullopt, std::nullopt,
                                           std::nullopt, [](double) {});
    } catch (...) {
        failure = std::current_exception();
    }
    // Removed on success and failure alike, but not before send has ended, since the sources name
    // files in this folder.
    removeFolder();
    if (failure)
        std::rethrow_exception(failure);
    co_return *sent;
}

Task<void> AgentPairing::confirm()
{
    if (!pending_)
        throw AgentPairingError(Failure::expired);
    if (link_.isExpired(parts_.clock.now())) {
        co_await abandon();
        throw AgentPairingError(Failure::expired);
    }
    // This copy is what pending_ must still equal after the save; a difference means that the
    // pairing was cancelled meanwhile.
    Pending confirmed = *pending_;
    const AgentEntry entry{
        link_.id,         link_.name,     link_.pub,      link_.server, link_.box,
        confirmed.newKey, confirmed.post, confirmed.seed, parts_.me.id, UnixTime::from(parts_.clock.now())};
    std::exception_ptr failure;
    try {
        co_await offThread([store = parts_.store, entry] { store.save(entry); });
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await abandon();
        std::rethrow_exception(failure);
    }
    if (pending_ != confirmed) {
        // Cancelled while the entry was written: the undo could not know of it, so the entry goes too.
        try {
            co_await offThread(
                [store = parts_.store, id = link_.id, at = parts_.clock.now()] { store.markRemoved(id, at); });
        } catch (...) {
        }
        throw AgentPairingError(Failure::rejected);
    }
    // Persisted before the wait: from here on a restart goes on with the delivery instead of
    // undoing it, and abandon also marks the stored entry as removed.
    confirmed.confirmed = true;
    setPending(confirmed);
    co_await finishDelivery();
}

Task<void> AgentPairing::finishDelivery()
{
    // With an offer ending at second 1000 and a grace of 120, waiting goes on through 1120.
    const WallTime deadline = link_.exp.wall() + parts_.timing.grace;
    for (;;) {
        if (!pending_)
            throw AgentPairingError(Failure::rejected);
        const Pending asked = *pending_;
        std::optional<ParcelState> state;
        bool gone = false;
        try {
            state = co_await parts_.sender.state(asked.sent);
        } catch (const RelayAPIError& error) {
            // Only "not found" is final. After other errors state stays empty, matches none of the
            // cases below, and the question is put again after the poll pause.
            gone = isNotFound(error);
        } catch (const std::exception&) {
        }
        // A cancel during the question has undone everything: the answer no longer counts.
        if (pending_ != asked)
            throw AgentPairingError(Failure::rejected);
        if (state == ParcelState::received) {
            // Same mailbox and post id, new key. An error here leaves pending_ and the persisted
            // state in place, so a resume asks again and repeats the switch.
            co_await parts_.client.registerBox({link_.box, asked.newKey, asked.post}, parts_.token.value_or(QString()));
            if (pending_ != asked)
                throw AgentPairingError(Failure::rejected);
            setPending(std::nullopt);
            co_return;
        }
        if (gone || state == ParcelState::rejected || state == ParcelState::abandoned
            || state == ParcelState::expired) {
            co_await abandon();
            throw AgentPairingError(Failure::rejected);
        }
        // Tested after the question, so even a resume long past the deadline asks once and can
        // still finish a hello that was taken.
        if (parts_.clock.now() > deadline) {
            co_await abandon();
            throw AgentPairingError(Failure::expired);
        }
        co_await parts_.clock.sleep(parts_.timing.poll);
    }
}

Task<void> AgentPairing::abandon()
{
    if (!pending_)
        co_return;
    const Pending copy = *pending_;
    // Emptied before the first wait: a second abandon returns at once, and a running confirm or
    // finishDelivery sees the change.
    pending_.reset();
    try {
        co_await parts_.sender.withdraw(copy.sent);
    } catch (...) {
    }
    // Pending does not keep this id, so it is derived again from the seed.
    if (const auto contactPost = AgentKeys::post(copy.seed, parts_.keys.box)) {
        try {
            co_await parts_.client.removePoster(*contactPost, parts_.keys.box, parts_.keys.readKey);
        } catch (...) {
        }
    }
    try {
        co_await parts_.client.deleteBox(link_.box, link_.key);
    } catch (...) {
    }
    // An unconfirmed pairing has no entry that this state knows of; confirm itself removes one
    // written during a cancel.
    if (copy.confirmed) {
        try {
            co_await offThread(
                [store = parts_.store, id = link_.id, at = parts_.clock.now()] { store.markRemoved(id, at); });
        } catch (...) {
        }
    }
    // Told last: if the program ends during the undo, the stored state remains and resume can
    // repeat it.
    if (parts_.persist)
        parts_.persist(std::nullopt);
}

Task<void> AgentPairing::cancel()
{
    co_await abandon();
}

Task<void> AgentPairing::resume(Pending pending, Parts parts)
{
    // The link is copied out before pending is moved on the next line. The object lives in this
    // coroutine's frame and so outlasts the tasks awaited below.
    AgentPairing pairing{pending.link, std::move(parts)};
    pairing.pending_ = std::move(pending);
    if (pairing.pending_->confirmed)
        co_await pairing.finishDelivery();
    else
        co_await pairing.abandon();
}

} // namespace plivok
