/*
 * Runs one pass over the agent entries and carries what it learns in an in-memory copy of the done
 * records. sync loads entries and records on the queue, then hands the copy by reference to
 * announce and check for a live agent, and to cleanUp for a removed one. announce must come before
 * check, which passes over an agent without a record. At the end the copy is compared with what
 * was loaded, and keepChanges lays only the differences over the file as it is by then. A step
 * that fails mostly leaves its record alone, and that is what makes a later pass try again.
 */
#include "agents/AgentExchange.h"

#include "agents/AgentKeys.h"
#include "agents/AgentPairing.h"
#include "kit/parcels/ParcelSenderError.h"
#include "kit/relay/RelayAPIError.h"

#include <set>

namespace plivok {

namespace {

using Record = AgentDoneFile::Record;

// The answer comes in two shapes, a case of its own or a plain status carrying 404; a status 500
// is no match.
bool isNotFound(const RelayAPIError& error)
{
    return error.which() == RelayAPIError::Case::notFound
           || (error.which() == RelayAPIError::Case::status && error.httpStatus() == 404);
}

// An exception_ptr shows its type only when rethrown. It must not be null here, so announce tests
// it first.
bool isRecipientGone(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ParcelSenderError& failure) {
        return failure.which() == ParcelSenderError::Case::recipientGone;
    } catch (...) {
        return false;
    }
}

/// Runs a request whose not-found answer means there is nothing left to remove; whether it is done.
template <class Request>
Task<bool> removed(Request request)
{
    try {
        // The request is held by value in this coroutine's frame. A lambda that is itself a
        // coroutine reaches its captures through the closure object, which therefore has to live
        // until the await ends.
        co_await request();
        co_return true;
    } catch (const RelayAPIError& error) {
        // Not found counts as done so that a half-finished clean-up can be repeated: if the poster
        // went in one pass but the mailbox did not, the next pass asks for both again and the
        // poster's not-found does not hold it up.
        co_return isNotFound(error);
    } catch (...) {
        co_return false;
    }
}

double secondsBetween(ReferenceTime from, ReferenceTime to)
{
    return to.seconds - from.seconds;
}

} // namespace

std::shared_ptr<BoxClient> AgentExchange::clientFor(const UrlText& server) const
{
    // For this device's own relay the result is a shared_ptr without an owner: it tests true and
    // points at the borrowed client, but never deletes it. For another server the result may be
    // null.
    if (AgentPairing::normalizedServer(server) == AgentPairing::normalizedServer(parts_.client.server()))
        return {std::shared_ptr<void>{}, &parts_.client};
    return parts_.clients ? parts_.clients(server) : nullptr;
}

void AgentExchange::keepChanges(const AgentDoneFile& done, const AgentDoneFile::Records& loaded,
                                const AgentDoneFile::Records& passed, const std::vector<AgentEntry>& entries)
{
    // Read and written in one job on the queue where gone mailboxes are noted too.
    AgentDoneFile::Records current = done.load();
    const auto find = [](const AgentDoneFile::Records& records, const QString& id) -> std::optional<Record> {
        const auto found = records.find(id);
        return found == records.end() ? std::nullopt : std::optional(found->second);
    };
    std::set<QString> ids;
    for (const auto* records : {&loaded, &passed})
        for (const auto& [id, record] : *records)
            ids.insert(id);
    bool changed = false;
    for (const auto& id : ids) {
        // A three-way merge: `before` is what the pass began with, `after` what it ended with, and
        // only ids that differ between them are touched. Records in the file that the pass never
        // held stay as they are.
        const auto before = find(loaded, id);
        const auto after = find(passed, id);
        if (before == after)
            continue;
        const bool listed = std::ranges::any_of(entries, [&](const AgentEntry& entry) { return entry.id == id; });
        // If the pass moved checkedAt from 100 to 900 while another writer set gone, the file no
        // longer equals `before` and the other writer's record stays. For an agent no longer
        // listed the erasure goes through regardless.
        if (listed && find(current, id) != before)
            continue; // noted meanwhile, and newer than what the pass began with
        if (after)
            current[id] = *after;
        else
            current.erase(id);
        changed = true;
    }
    if (changed)
        done.save(current);
}

bool AgentExchange::isGone(const QString& agent) const
{
    // Reads the file on the calling thread, so a running pass's findings show here only once
    // keepChanges has saved them. An agent without a record is not gone.
    const auto records = parts_.done.load();
    const auto found = records.find(agent);
    return found != records.end() && found->second.isGone();
}

Task<std::vector<QString>> AgentExchange::sync()
{
    const auto entries = co_await parts_.queue.run([store = parts_.store] { return store.entries(); });
    const auto loaded = co_await parts_.queue.run([done = parts_.done] { return done.load(); });
    AgentDoneFile::Records records = loaded;
    std::optional<bool> ownBox;
    std::vector<QString> removedIDs;
    for (const AgentEntry& entry : entries) {
        if (entry.removed) {
            co_await cleanUp(entry, records);
            continue;
        }
        co_await announce(entry, records);
        if (co_await check(entry, records, ownBox)) {
            AgentEntry gone = entry;
            gone.removed = UnixTime::from(parts_.now());
            // When this clean-up fails the record is not marked cleaned, and a later pass that
            // finds the entry removed takes it up again.
            co_await cleanUp(gone, records);
            removedIDs.push_back(entry.id);
        }
    }
    std::erase_if(records, [&](const auto& item) {
        return std::ranges::none_of(entries, [&](const AgentEntry& entry) { return entry.id == item.first; });
    });
    if (records != loaded)
        co_await parts_.queue.run([done = parts_.done, loaded, records = std::move(records), entries] {
            keepChanges(done, loaded, records, entries);
        });
    co_return removedIDs;
}

Task<void> AgentExchange::announce(AgentEntry entry, AgentDoneFile::Records& records)
{
    // False and unset both become unset, matching how records are kept. Comparing a plain false
    // with a record that leaves asks out would send the card again on every pass.
    const std::optional<bool> wantAsks = parts_.me.asks == true ? std::optional<bool>(true) : std::nullopt;
    const auto known = records.find(entry.id);
    // An agent known to be gone is not written to again while this device's mailbox stays the
    // same. Once the mailbox changes the card is tried anew, and a success replaces the gone
    // record.
    if (known != records.end() && known->second.box == parts_.keys.box
        && (known->second.asks == wantAsks || known->second.isGone()))
        co_return;
    // checkedAt is set to now, so the check that follows in the same pass sees an age near 0,
    // below 21,600 seconds, and the first lookup waits a full interval.
    const auto told = [&] {
        return Record{parts_.keys.box, std::nullopt, std::nullopt,
                      wantAsks,        std::nullopt, ReferenceTime::from(parts_.now())};
    };
    if (known == records.end() && entry.by == parts_.me.id) {
        // This device paired the agent and gave it its card then.
        records[entry.id] = told();
        co_return;
    }
    const Key32 pub = parts_.identity.publicKey();
    const auto post = AgentKeys::post(entry.seed, parts_.keys.box);
    const auto proof = AgentKeys::deviceProof(entry.seed, bytesOf(pub));
    if (!post || !proof)
        co_return;
    DeviceCard card{pub, parts_.me.kind, parts_.me.name, parts_.me.server, parts_.keys.box, post};
    card.proof = *proof;
    card.asks = parts_.me.asks;
    std::exception_ptr failure;
    try {
        // The card names this poster, so it is registered before the card leaves. If registering
        // throws, no card is sent.
        co_await parts_.client.addPoster(*post, QStringLiteral("contact"), parts_.keys.box, parts_.keys.readKey);
        const SentParcel sent = co_await parts_.sender.send(card, entry.card());
        if (parts_.sent)
            parts_.sent(sent);
        // Written last: a throw at any step before it keeps the old record, and a later pass sends
        // again.
        records[entry.id] = told();
    } catch (...) {
        failure = std::current_exception();
    }
    // Only a recipient reported gone changes the record. goneAt starts the grace period that check
    // waits out; any other failure is simply tried again.
    if (failure && isRecipientGone(failure)) {
        const auto now = ReferenceTime::from(parts_.now());
        records[entry.id] = Record{parts_.keys.box, true, std::nullopt, wantAsks, now, std::nullopt};
    }
}

Task<bool> AgentExchange::check(AgentEntry entry, AgentDoneFile::Records& records, std::optional<bool>& ownBox)
{
    // The client speaks to this device's relay alone, so agents on other servers are never looked
    // up or marked removed here.
    if (AgentPairing::normalizedServer(entry.server) != AgentPairing::normalizedServer(parts_.client.server()))
        co_return false;
    if (entry.box == parts_.keys.box)
        co_return false;
    if (!records.contains(entry.id))
        co_return false;
    const ReferenceTime t = ReferenceTime::from(parts_.now());
    Record record = records[entry.id];
    const bool wasGone = record.isGone();
    if (wasGone) {
        // A gone record without a date starts its wait now. With goneAt 10,000, a pass at 13,000
        // stops at 3,000 of 3,600 seconds, and one at 13,600 asks the relay again. checkedAt is
        // not consulted for a gone agent.
        if (!record.goneAt) {
            record.goneAt = t;
            records[entry.id] = record;
            co_return false;
        }
        if (secondsBetween(*record.goneAt, t) < double(goneGrace.count()))
            co_return false;
    } else if (record.checkedAt) {
        // A clock set back makes this negative: checkedAt 50,000 and now 40,000 give -10,000, and
        // the lookup goes ahead instead of waiting for the clock to catch up.
        const double since = secondsBetween(*record.checkedAt, t);
        if (since >= 0 && since < double(checkInterval.count()))
            co_return false;
    }
    bool exists = false;
    try {
        // A request that throws says nothing about the mailbox, so the record, checkedAt included,
        // stays and the next pass asks again.
        exists = co_await parts_.client.checkBox(entry.box, entry.key);
    } catch (...) {
        co_return false;
    }
    if (exists) {
        if (wasGone) {
            records.erase(entry.id); // told afresh by the next pass
        } else {
            record.checkedAt = t;
            records[entry.id] = record;
        }
        co_return false;
    }
    if (!wasGone) {
        record.gone = true;
        record.goneAt = t;
        record.checkedAt = t;
        records[entry.id] = record;
        co_return false; // one missing answer never removes an agent
    }
    // Asked at most once per pass, since sync shares the answer between agents. A failure is kept
    // as false, so no agent is marked removed in the rest of that pass.
    if (!ownBox) {
        try {
            ownBox = co_await parts_.client.checkBox(parts_.keys.box, parts_.keys.readKey);
        } catch (...) {
            ownBox = false;
        }
    }
    if (!*ownBox)
        co_return false; // the relay or this device's own credentials are in doubt
    try {
        // If marking throws, the agent is neither reported nor cleaned up, and its gone record
        // lets a later pass try again.
        co_await parts_.queue.run([store = parts_.store, id = entry.id, at = t.wall()] { store.markRemoved(id, at); });
    } catch (...) {
        co_return false;
    }
    co_return true;
}

Task<void> AgentExchange::cleanUp(AgentEntry entry, AgentDoneFile::Records& records)
{
    const auto known = records.find(entry.id);
    if (known != records.end() && known->second.isCleaned())
        co_return;
    if (known == records.end() && entry.by != parts_.me.id)
        co_return; // never announced here; the device that paired it cleans up
    // The mailbox the agent was last told of, which may be an older one. The read key at hand
    // belongs to the current mailbox, so for an older one the poster step is passed over and
    // counts as done.
    const QString box = known != records.end() ? known->second.box : parts_.keys.box;
    bool posterDone = true;
    if (box == parts_.keys.box) {
        if (const auto post = AgentKeys::post(entry.seed, parts_.keys.box)) {
            posterDone = co_await removed([this, post = *post]() -> Task<void> {
                co_await parts_.client.removePoster(post, parts_.keys.box, parts_.keys.readKey);
            });
        }
    }
    bool boxDone = true;
    // An entry that shares this device's mailbox must not reach deleteBox, which would delete the
    // device's own.
    if (entry.box != parts_.keys.box) {
        // The agent's mailbox key goes only to the agent's own relay.
        const std::shared_ptr<BoxClient> own = clientFor(entry.server);
        boxDone =
            own && co_await removed([own, entry]() -> Task<void> { co_await own->deleteBox(entry.box, entry.key); });
    }
    // Marked cleaned only when both removals are done; a missing client for the agent's server
    // counts as not done. The new record drops gone, goneAt and checkedAt.
    if (posterDone && boxDone)
        records[entry.id] = Record{box, std::nullopt, true, std::nullopt, std::nullopt, std::nullopt};
}

} // namespace plivok
