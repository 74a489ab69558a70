/*
 * Registers the HTTP routes of a relay on server_ and keeps what they change in maps shared by the
 * handlers, so those that touch the maps take lock_ first. An account makes a mailbox and its
 * posters; a parcel posted through a poster creates a share and a delivery that name each other;
 * the mailbox then lists the delivery and closes it with a receipt. Web shares start from an
 * account instead and are opened to browsers through claims. The helpers that look up an account,
 * mailbox or share write the refusal themselves, so a handler just returns when one fails. The two
 * listings sleep on arrived_, which other routes signal when there may be something new.
 */
#include "tools/relay/StandInRelay.h"

#include "tools/relay/RelayReplies.h"

#include <algorithm>

namespace plivok {

using namespace relayreplies;

namespace {

// A requested lifetime must equal one of these values: 3600 passes, 3601 is refused. The health
// route sends the same two lists, so what clients are offered and what the routes accept change
// together.
constexpr std::int64_t shareTTLs[] = {300, 600, 1800, 3600, 7200, 10800, 21600, 43200, 86400};
constexpr std::int64_t linkTTLs[] = {3600, 86400, 604800};
// The two listing caps cut a long answer short without an error, while objectsCap makes a request
// with too many objects fail.
constexpr std::size_t listingCap = 200;
constexpr std::size_t claimsCap = 32;
constexpr int objectsCap = 256;

bool oneOf(std::int64_t value, std::span<const std::int64_t> allowed)
{
    return std::ranges::find(allowed, value) != allowed.end();
}

} // namespace

// The handlers capture this and run long after this method has returned, so the relay has to
// outlive the serving of requests. Locals of this method must be captured by value, never by
// reference.
void StandInRelay::routes()
{
    // server_ must be set before this call, since it is dereferenced at once.
    auto& s = *server_;

    s.Get("/api/health", [](const Request&, Response& response) {
        reply(response, 200,
              Reply{{"ttls", shareTTLs},
                    {"link", true},
                    {"link_ttls", linkTTLs},
                    {"password", true},
                    {"ask", true},
                    {"opens", true},
                    {"after_upload", false},
                    {"formats", {1, 2}},
                    {"names", true}});
    });

    // Accounts. The platform attestation of a new account cannot be checked here; the challenge is.
    s.Post("/api/account/challenge", [this](const Request&, Response& response) {
        const std::lock_guard hold(lock_);
        const std::string challenge = randomId(32);
        // The challenge is remembered so that the account route can take it back; one that was not
        // handed out here, or was used before, is not found there.
        challenges_.insert(challenge);
        reply(response, 200, Reply{{"challenge", challenge}});
    });
    s.Post("/api/account", [this](const Request& request, Response& response) {
        // Bodies are parsed before the lock is taken, which keeps the lock short. A body that
        // cannot be read gives empty optionals, so it ends in the same refusal as a body with
        // missing fields.
        const auto body = object(request);
        const auto challenge = body ? text(*body, "challenge") : std::nullopt;
        const auto keyID = body ? text(*body, "key_id") : std::nullopt;
        const auto attestation = body ? text(*body, "attestation") : std::nullopt;
        const std::lock_guard hold(lock_);
        // The erase is both the check and the use of the challenge. It stands before the tests of
        // key_id and attestation, so a request that fails on those has still spent its challenge
        // and needs a new one.
        if (!challenge || !challenges_.erase(*challenge) || !keyID || keyID->empty() || !attestation
            || !Base64Url::decodeStandard(QString::fromStdString(*attestation))) {
            refuse(response, 400, "bad_request");
            return;
        }
        reply(response, 200, Reply{{"token", newToken()}});
    });
    s.Delete("/api/account", [this](const Request& request, Response& response) {
        const std::lock_guard hold(lock_);
        std::string token;
        if (!account(request, response, &token))
            return;
        tokens_.erase(token);
        reply(response, 200);
    });
    s.Get("/api/me", [this](const Request& request, Response& response) {
        const std::lock_guard hold(lock_);
        std::string token;
        if (!account(request, response, &token))
            return;
        reply(response, 200, Reply{{"device", tokens_[token]}});
    });
    s.Post("/api/device", [this](const Request& request, Response& response) {
        const auto body = object(request);
        const auto kind = body ? text(*body, "kind") : std::nullopt;
        const std::lock_guard hold(lock_);
        // The account is checked before the kind, so a caller without a valid account gets that
        // refusal even when the kind is wrong too.
        if (!account(request, response))
            return;
        if (!kind || (*kind != "iphone" && *kind != "ipad" && *kind != "mac" && *kind != "agent")) {
            refuse(response, 400, "bad_request");
            return;
        }
        reply(response, 200, Reply{{"token", newToken()}});
    });

    // Mailboxes and posters.
    s.Put("/api/box", [this](const Request& request, Response& response) {
        const auto body = object(request);
        const auto name = body ? text(*body, "box") : std::nullopt;
        const auto key = body ? text(*body, "key") : std::nullopt;
        const auto post = body ? text(*body, "post") : std::nullopt;
        const std::lock_guard hold(lock_);
        std::string token;
        if (!account(request, response, &token))
            return;
        // The three optionals are dereferenced from here on, so this check also has to stop
        // missing values.
        if (!isId(name, 16) || !isId(key, 32) || !isId(post, 32)) {
            refuse(response, 400, "bad_request");
            return;
        }
        // The account that holds a mailbox may give it a new key; nobody else may take it over.
        if (const auto known = boxes_.find(*name);
            known != boxes_.end() && known->second.key != *key && known->second.account != token) {
            refuse(response, 409, "taken");
            return;
        }
        // Poster ids are shared by all mailboxes: one id belongs to one mailbox at a time, because
        // a parcel finds its poster by the id alone.
        if (const auto poster = posters_.find(*post); poster != posters_.end() && poster->second.box != *name) {
            refuse(response, 409, "taken");
            return;
        }
        // The whole record is replaced, not merged, so putting a mailbox again also drops its push
        // handle until the push route sets it anew.
        boxes_[*name] = Box{*key, *post, token, std::nullopt};
        // This poster gets no expiry, unlike those of kind link, so it works until it or its
        // mailbox is removed.
        posters_[*post] = Poster{*name, "device", std::nullopt};
        reply(response, 200);
    });
    s.Delete("/api/box", [this](const Request& request, Response& response) {
        const std::lock_guard hold(lock_);
        std::string id;
        if (!box(request, response, &id))
            return;
        boxes_.erase(id);
        // Posters and deliveries refer to the mailbox by id only, so they are removed along with
        // it under the same lock; otherwise a later mailbox with this id would inherit them.
        std::erase_if(posters_, [&](const auto& entry) { return entry.second.box == id; });
        std::erase_if(deliveries_, [&](const auto& entry) { return entry.second.box == id; });
        reply(response, 200);
        // Wakes a listing that waits on this mailbox, so that it sees the mailbox is gone and
        // answers at once instead of sitting out its wait.
        arrived_.notify_all();
    });
    s.Put("/api/box/push", [this](const Request& request, Response& response) {
        const auto body = object(request);
        const std::lock_guard hold(lock_);
        std::string id;
        if (!box(request, response, &id))
            return;
        // The key must be there, holding a string or an explicit null; leaving it out is an error
        // and not a way to clear the handle. The contains test comes first because the const body
        // may only be indexed with a key it has.
        if (!body || !body->contains("handle") || !((*body)["handle"].is_string() || (*body)["handle"].is_null())) {
            refuse(response, 400, "bad_request");
            return;
        }
        boxes_[id].pushHandle = text(*body, "handle");
        reply(response, 200);
    });
    // This route needs no lock: it touches no shared state, and the handle it returns is random
    // and not recorded here.
    s.Post("/api/push/handle", [](const Request& request, Response& response) {
        const auto body = object(request);
        const auto token = body ? text(*body, "token") : std::nullopt;
        const auto env = body ? text(*body, "env") : std::nullopt;
        const auto kind = body ? text(*body, "kind") : std::nullopt;
        // An empty optional compares unequal to every string, so a missing env or kind fails these
        // tests without a check of its own.
        if (!token || token->empty() || (env != "sandbox" && env != "production")
            || (kind != "alert" && kind != "background" && kind != "activity")) {
            refuse(response, 400, "bad_request");
            return;
        }
        reply(response, 200, Reply{{"handle", randomId(16)}});
    });
    s.Post("/api/poster", [this](const Request& request, Response& response) {
        const auto body = object(request);
        const auto post = body ? text(*body, "post") : std::nullopt;
        const auto kind = body ? text(*body, "kind") : std::nullopt;
        const auto ttl = body ? integer(*body, "ttl") : std::nullopt;
        const std::lock_guard hold(lock_);
        std::string id;
        if (!box(request, response, &id))
            return;
        // Only kind link needs a ttl, and it must be one of linkTTLs. For other kinds a ttl is
        // ignored and the poster does not expire.
        if (!isId(post, 32) || !kind || kind->empty() || (*kind == "link" && (!ttl || !oneOf(*ttl, linkTTLs)))) {
            refuse(response, 400, "bad_request");
            return;
        }
        if (const auto known = posters_.find(*post); known != posters_.end() && known->second.box != id) {
            refuse(response, 409, "taken");
            return;
        }
        Poster poster{id, *kind, std::nullopt};
        // With now() at 1000 and a ttl of 3600 the poster expires at 4600.
        if (*kind == "link")
            poster.expiresAt = std::int64_t(now()) + *ttl;
        // A poster the mailbox already holds is overwritten, so its kind and expiry can change
        // here.
        posters_[*post] = poster;
        if (poster.expiresAt)
            reply(response, 200, Reply{{"expires_at", *poster.expiresAt}});
        else
            reply(response, 200);
    });
    s.Patch("/api/poster", [this](const Request& request, Response& response) {
        const auto body = object(request);
        const auto post = body ? text(*body, "post") : std::nullopt;
        const auto ttl = body ? integer(*body, "ttl") : std::nullopt;
        const std::lock_guard hold(lock_);
        std::string id;
        if (!box(request, response, &id))
            return;
        if (!post || !ttl || !oneOf(*ttl, linkTTLs)) {
            refuse(response, 400, "bad_request");
            return;
        }
        const auto known = posters_.find(*post);
        // A poster of another mailbox or of another kind gets the same answer as one that does not
        // exist, so the reply does not tell them apart.
        if (known == posters_.end() || known->second.box != id || known->second.kind != "link") {
            refuse(response, 404, "not_found");
            return;
        }
        // The new lifetime counts from now and not from the old expiry, so it can also shorten a
        // link: at 10000 a link due at 90000 given a ttl of 3600 ends at 13600. A link that has
        // run out but is still held can be revived this way.
        known->second.expiresAt = std::int64_t(now()) + *ttl;
        reply(response, 200, Reply{{"expires_at", *known->second.expiresAt}});
    });
    s.Delete("/api/poster", [this](const Request& request, Response& response) {
        const auto body = object(request);
        const auto post = body ? text(*body, "post") : std::nullopt;
        const std::lock_guard hold(lock_);
        std::string id;
        if (!box(request, response, &id))
            return;
        if (!isId(post, 32)) {
            refuse(response, 400, "bad_request");
            return;
        }
        // Removing what the mailbox does not hold is done already; only a missing mailbox is not found.
        if (const auto known = posters_.find(*post); known != posters_.end() && known->second.box == id)
            posters_.erase(known);
        reply(response, 200);
    });

    // Listings wait for a delivery past the cursor, or for the wait to pass, and then answer.
    s.Get("/api/deliveries", [this](const Request& request, Response& response) {
        const auto after = header(request, "X-Pliv-After");
        const auto cursor = number(after);
        // A unique_lock is needed because waiting on arrived_ releases the lock and takes it
        // again.
        std::unique_lock hold(lock_);
        std::string id;
        if (!box(request, response, &id))
            return;
        if (!cursor) {
            refuse(response, 400, "bad_request");
            return;
        }
        // Must run with lock_ held. It builds the list from scratch on each call, since the maps
        // may have changed while the handler slept.
        const auto pending = [&] {
            Reply list = Reply::array();
            for (const auto& [key, delivery] : deliveries_) {
                // The cursor is exclusive: with 7, delivery 7 is skipped and 8 is listed. A
                // delivery that is still uploading is listed as well, so the mailbox hears of a
                // parcel before its parts are complete.
                if (delivery.box != id || delivery.seq <= *cursor || delivery.state == "received"
                    || delivery.state == "rejected" || list.size() >= listingCap)
                    continue;
                const auto share = shares_.find(delivery.share);
                // A delivery whose share is missing or expired is only hidden here, not removed.
                if (share == shares_.end() || expired(share->second))
                    continue;
                Reply item{{"id", key},
                           {"seq", delivery.seq},
                           {"share", delivery.share},
                           {"from", delivery.from},
                           {"sealed", delivery.sealed},
                           {"age", now() - delivery.postedAt}};
                if (delivery.via)
                    item["via"] = *delivery.via;
                list.push_back(std::move(item));
            }
            // The map is ordered by no rule about seq, so the list is sorted to let a client take
            // the last seq as its next cursor.
            std::sort(list.begin(), list.end(), [](const Reply& a, const Reply& b) {
                return a["seq"].get<std::int64_t>() < b["seq"].get<std::int64_t>();
            });
            return list;
        };
        // The deadline is fixed once, before the loop. Wakes meant for other mailboxes or for
        // claims therefore do not lengthen the wait.
        const auto until = std::chrono::steady_clock::now() + options_.listingWait;
        Reply list = pending();
        // The mailbox is looked up again after each wake because it may have been deleted while
        // the lock was released. Stopping the relay ends the wait too.
        while (list.empty() && !stopping_ && boxes_.contains(id)
               && arrived_.wait_until(hold, until) != std::cv_status::timeout)
            list = pending();
        // A timeout leaves the loop without a fresh look, so one more is taken here to catch a
        // delivery that came in right at the deadline. If there is still none, the answer is a 200
        // with an empty list.
        if (list.empty())
            list = pending();
        reply(response, 200, Reply{{"deliveries", list}});
    });
    s.Post("/api/delivery/receipt", [this](const Request& request, Response& response) {
        const auto body = object(request);
        const auto result = body ? text(*body, "result") : std::nullopt;
        const auto delivery = header(request, "X-Pliv-Delivery");
        const std::lock_guard hold(lock_);
        std::string id;
        if (!box(request, response, &id))
            return;
        const auto found = delivery ? deliveries_.find(*delivery) : deliveries_.end();
        if (found == deliveries_.end() || found->second.box != id) {
            refuse(response, 404, "not_found");
            return;
        }
        if (result != "received" && result != "rejected") {
            refuse(response, 400, "bad_request");
            return;
        }
        // Either result takes the delivery out of the listings and out of the count against
        // boxLimit. A second receipt is accepted and overwrites the first.
        found->second.state = *result;
        // The callback runs with lock_ held, so it must not wait for another request to this relay
        // that needs the lock.
        if (options_.receipt)
            options_.receipt(*delivery, *result);
        reply(response, 200);
    });

    // Parcels.
    s.Post("/api/parcel", [this](const Request& request, Response& response) {
        const auto body = object(request);
        std::optional<std::string> shareID, boxID, post, from, sealed;
        std::optional<std::int64_t> count, declared, opensAt;
        if (body) {
            shareID = text(*body, "share");
            boxID = text(*body, "box");
            post = text(*body, "post");
            from = text(*body, "from");
            sealed = text(*body, "sealed");
            count = integer(*body, "objects");
            declared = integer(*body, "bytes");
            opensAt = integer(*body, "opens_at");
        }
        std::unique_lock hold(lock_);
        std::string token;
        // An account is optional for a sender, but an Authorization header that is present must be
        // valid. What admits the parcel is the poster, checked below.
        if (request.has_header("Authorization") && !account(request, response, &token))
            return;
        // The share id is checked for its form because it becomes a new key, while box and post
        // only need to be present, as they are looked up in existing entries. The count is bounded
        // here, before it sizes the parts.
        if (!isId(shareID, 16) || !boxID || !post || !bytes(from) || !bytes(sealed) || !count || *count < 1
            || *count > objectsCap || (declared && *declared < 0)) {
            refuse(response, 400, "bad_request");
            return;
        }
        if (!boxes_.contains(*boxID)) {
            refuse(response, 404, "not_found");
            return;
        }
        const auto poster = posters_.find(*post);
        if (poster == posters_.end() || poster->second.box != *boxID) {
            refuse(response, 403, "unknown_poster");
            return;
        }
        // A poster is gone from the very second of its expiry: due at 4600, it is refused when
        // now() is 4600.
        if (poster->second.expiresAt && *poster->second.expiresAt <= std::int64_t(now())) {
            refuse(response, 410, "gone");
            return;
        }
        if (shares_.contains(*shareID)) {
            refuse(response, 409, "taken");
            return;
        }
        // The limit is per object, but only the declared total is tested: with a limit of 1000 and
        // 3 objects, 3000 passes and 3001 is refused. A parcel that declares no size skips this
        // test.
        if (declared && *declared > options_.objectLimit * *count) {
            refuse(response, 413, "too_large");
            return;
        }
        // Everything without a receipt counts, uploads in progress included. With a boxLimit of 10
        // and 10 such deliveries, the next parcel is refused.
        const auto waiting = std::ranges::count_if(deliveries_, [&](const auto& entry) {
            return entry.second.box == *boxID && entry.second.state != "received" && entry.second.state != "rejected";
        });
        if (std::size_t(waiting) >= options_.boxLimit) {
            refuse(response, 429, "box_full");
            return;
        }
        Share share;
        share.upload = randomId(32);
        share.delivery = randomId(16);
        share.bytes = declared;
        share.expiresAt = std::int64_t(now()) + options_.parcelLifetime;
        share.opensAt = opensAt;
        share.parts.resize(std::size_t(*count));
        // seq_ rises under the lock, so no two deliveries share a number and a later parcel always
        // sorts after an earlier one. Refused parcels do not reach this line and use up no number.
        Delivery delivery{*boxID, *shareID, *from, *sealed, "uploading", ++seq_, now(), std::nullopt, std::nullopt};
        if (poster->second.kind == "link")
            delivery.via = "link";
        shares_[*shareID] = share;
        deliveries_[share.delivery] = delivery;
        reply(response, 200,
              Reply{{"upload", share.upload}, {"delivery", share.delivery}, {"expires_at", share.expiresAt}});
        // The lock is released before the signal, so a woken listing can take it at once.
        hold.unlock();
        arrived_.notify_all();
    });
    // Finds the delivery named in the header for its sender. Call it with lock_ held, and use the
    // pointer only while the lock lasts, since it points into deliveries_. A null result means the
    // refusal is already written.
    const auto sentDelivery = [this](const Request& request, Response& response) -> Delivery* {
        const auto id = header(request, "X-Pliv-Delivery");
        const auto found = id ? deliveries_.find(*id) : deliveries_.end();
        if (found == deliveries_.end()) {
            refuse(response, 404, "not_found");
            return nullptr;
        }
        const auto share = shares_.find(found->second.share);
        if (share == shares_.end() || !mayWrite(request, response, share->second))
            return share == shares_.end() ? (refuse(response, 410, "gone"), nullptr) : nullptr;
        if (expired(share->second)) {
            refuse(response, 410, "gone");
            return nullptr;
        }
        return &found->second;
    };
    // sentDelivery is captured by value because it is a local of routes() and would be gone when
    // the handler runs.
    s.Get("/api/delivery", [this, sentDelivery](const Request& request, Response& response) {
        const std::lock_guard hold(lock_);
        Delivery* delivery = sentDelivery(request, response);
        if (!delivery)
            return;
        std::string state = delivery->state;
        if (state == "uploading") {
            const auto& parts = shares_[delivery->share].parts;
            // Waiting is worked out for the reply and not stored. A part counts as complete only
            // once its size is known: sizes 10 and 20 with 10 and 15 received remain uploading,
            // while a known size of 0 is complete with nothing received.
            if (std::ranges::all_of(parts, [](const Part& part) { return part.size && part.received == *part.size; }))
                state = "waiting";
        }
        reply(response, 200, Reply{{"state", state}});
    });
    s.Put("/api/delivery/activity", [this, sentDelivery](const Request& request, Response& response) {
        const auto body = object(request);
        const std::lock_guard hold(lock_);
        Delivery* delivery = sentDelivery(request, response);
        if (!delivery)
            return;
        if (!body || !body->contains("handle")) {
            refuse(response, 400, "bad_request");
            return;
        }
        delivery->activity = text(*body, "handle");
        reply(response, 200);
    });

    // Shares: web shares made by an account, and the shares of parcels.
    s.Post("/api/share", [this](const Request& request, Response& response) {
        const auto body = object(request);
        const auto count = body ? integer(*body, "objects") : std::nullopt;
        const auto ttl = body ? integer(*body, "ttl") : std::nullopt;
        // This local number hides the helper bytes() that other routes call, so the helper cannot
        // be used by that name inside this handler.
        const auto bytes = body ? integer(*body, "bytes") : std::nullopt;
        const std::lock_guard hold(lock_);
        std::string token;
        if (!account(request, response, &token))
            return;
        // A missing byte total is allowed, but a negative one is not. The ttl must be one of
        // shareTTLs.
        if (!count || *count < 1 || *count > objectsCap || !ttl || !oneOf(*ttl, shareTTLs) || (bytes && *bytes < 0)) {
            refuse(response, 400, "bad_request");
            return;
        }
        std::string id = randomId(16);
        Share share;
        share.code = randomId(6);
        share.upload = randomId(32);
        // The token is kept as the owner of the share, which the shares of parcels do not get.
        share.account = token;
        share.bytes = bytes;
        share.ttl = ttl;
        share.expiresAt = std::int64_t(now()) + *ttl;
        share.parts.resize(std::size_t(*count));
        shares_[id] = share;
        reply(response, 200,
              Reply{{"id", id},
                    {"code", share.code},
                    {"expires_at", share.expiresAt},
                    {"ttl", *ttl},
                    {"after_upload", false}});
    });
    s.Patch("/api/share", [this](const Request& request, Response& response) {
        const auto body = object(request);
        const auto ttl = body ? integer(*body, "ttl") : std::nullopt;
        const std::lock_guard hold(lock_);
        Share* found = share(request, response);
        // mayWrite dereferences the share, so the null test has to stand first. Whichever fails
        // has written the refusal.
        if (!found || !mayWrite(request, response, *found))
            return;
        if (!ttl || !oneOf(*ttl, shareTTLs)) {
            refuse(response, 400, "bad_request");
            return;
        }
        found->ttl = ttl;
        // As with links, the lifetime restarts from now. The expiry can therefore move earlier as
        // well as later.
        found->expiresAt = std::int64_t(now()) + *ttl;
        const bool ready =
            std::ranges::all_of(found->parts, [](const Part& p) { return p.size && p.received == *p.size; });
        reply(response, 200, Reply{{"expires_at", found->expiresAt}, {"ttl", *ttl}, {"ready", ready}});
    });
    s.Get("/api/share", [this](const Request& request, Response& response) {
        const std::lock_guard hold(lock_);
        // Unlike the routes that change a share, this one does not ask mayWrite.
        Share* found = share(request, response);
        if (!found)
            return;
        Reply parts = Reply::array();
        bool ready = true;
        for (const Part& part : found->parts) {
            Reply entry{{"received", part.received}};
            if (part.size)
                entry["size"] = *part.size;
            // A part that is still being written holds the share back even when its byte count
            // already matches.
            ready = ready && part.size && !part.writing && part.received == *part.size;
            parts.push_back(std::move(entry));
        }
        Reply body{{"state", ready ? "ready" : "uploading"}, {"objects", parts}, {"expires_at", found->expiresAt}};
        if (found->ttl)
            body["ttl"] = *found->ttl;
        reply(response, 200, body);
    });
    s.Delete("/api/share", [this](const Request& request, Response& response) {
        std::unique_lock hold(lock_);
        std::string id;
        Share* found = share(request, response, &id);
        if (!found || !mayWrite(request, response, *found))
            return;
        // Only an unfinished delivery is marked abandoned; one that already has a receipt keeps
        // its result.
        if (const auto delivery = deliveries_.find(found->delivery);
            delivery != deliveries_.end() && delivery->second.state == "uploading")
            delivery->second.state = "abandoned";
        // Parts and expiry are reset while the lock is still held, so a request that slips in
        // between the unlock and dropShare meets a share with no parts and an expiry in the past.
        found->parts.clear();
        found->expiresAt = 0;
        hold.unlock();
        // Only the copied id is passed on. After the unlock, found may point at an entry that
        // another thread has removed, so it must not be used any more.
        dropShare(id);
        reply(response, 200);
    });
    s.Put("/api/share/opens", [this](const Request& request, Response& response) {
        const auto body = object(request);
        const std::lock_guard hold(lock_);
        Share* found = share(request, response);
        if (!found || !mayWrite(request, response, *found))
            return;
        // An explicit null is accepted, but a missing key or a number with a fraction is refused.
        // The expiry in the reply is not moved by this route.
        if (!body || !body->contains("at") || !((*body)["at"].is_null() || (*body)["at"].is_number_integer())) {
            refuse(response, 400, "bad_request");
            return;
        }
        found->opensAt = integer(*body, "at");
        reply(response, 200, Reply{{"expires_at", found->expiresAt}});
    });
    s.Put("/api/share/password", [this](const Request& request, Response& response) {
        const auto body = object(request);
        const std::lock_guard hold(lock_);
        Share* found = share(request, response);
        if (!found || !mayWrite(request, response, *found))
            return;
        // The three values are checked for their form but not stored; the share keeps only the
        // fact that a password is set.
        if (!body || !bytes(text(*body, "salt")) || !integer(*body, "iterations") || !bytes(text(*body, "verifier"))) {
            refuse(response, 400, "bad_request");
            return;
        }
        found->password = true;
        reply(response, 200);
    });
    s.Delete("/api/share/password", [this](const Request& request, Response& response) {
        const std::lock_guard hold(lock_);
        Share* found = share(request, response);
        if (!found || !mayWrite(request, response, *found))
            return;
        found->password = false;
        reply(response, 200);
    });
    s.Put("/api/share/ask", [this](const Request& request, Response& response) {
        const auto body = object(request);
        const std::lock_guard hold(lock_);
        Share* found = share(request, response);
        if (!found || !mayWrite(request, response, *found))
            return;
        // The type is tested before get<bool>(), which throws on a value that is not a boolean.
        if (!body || !body->contains("ask") || !(*body)["ask"].is_boolean()) {
            refuse(response, 400, "bad_request");
            return;
        }
        found->ask = (*body)["ask"].get<bool>();
        reply(response, 200);
    });

    // Claims of browsers on a web share; asked without X-Pliv-Wait "0" the list waits for one.
    s.Get("/api/claims", [this](const Request& request, Response& response) {
        // A missing header also differs from "0", so waiting is the default.
        const bool wait = header(request, "X-Pliv-Wait") != "0";
        std::unique_lock hold(lock_);
        std::string id;
        Share* found = share(request, response, &id);
        if (!found || !mayWrite(request, response, *found))
            return;
        const auto pending = [&] {
            Reply list = Reply::array();
            // The share is looked up by id on each call instead of through found, because it may
            // be removed while the lock is released. The list is then simply empty.
            const auto known = shares_.find(id);
            if (known == shares_.end())
                return list;
            for (const Claim& claim : known->second.claims) {
                if (claim.answered || list.size() >= claimsCap)
                    continue;
                Reply item{{"id", claim.id},
                           {"pub", claim.pub},
                           {"browser", claim.browser},
                           {"os", claim.os},
                           {"created_at", claim.createdAt}};
                if (claim.salt)
                    item["salt"] = *claim.salt;
                list.push_back(std::move(item));
            }
            return list;
        };
        Reply list = pending();
        const auto until = std::chrono::steady_clock::now() + options_.listingWait;
        while (wait && list.empty() && !stopping_ && arrived_.wait_until(hold, until) != std::cv_status::timeout)
            list = pending();
        // The list is built once more for the reply, which covers a claim that arrived just as the
        // wait timed out.
        reply(response, 200, Reply{{"claims", pending()}});
    });
    s.Post("/api/claim/answer", [this](const Request& request, Response& response) {
        const auto body = object(request);
        const auto claimID = header(request, "X-Pliv-Claim");
        const std::lock_guard hold(lock_);
        Share* found = share(request, response);
        if (!found || !mayWrite(request, response, *found))
            return;
        // Without the header the empty optional equals no id, so the search fails and the answer
        // is a 404.
        const auto claim = std::ranges::find_if(found->claims, [&](const Claim& c) { return claimID == c.id; });
        if (claim == found->claims.end()) {
            refuse(response, 404, "not_found");
            return;
        }
        // A claim can be answered once. Its first answer stands, whether it approved or declined.
        if (claim->answered) {
            refuse(response, 409, "answered");
            return;
        }
        const auto approve = body && body->contains("approve") && (*body)["approve"].is_boolean()
                                 ? std::optional((*body)["approve"].get<bool>())
                                 : std::nullopt;
        // The outer optional tells a missing answer from a refusal: no approve field gives a 400,
        // while false is a valid answer that needs no keys. True needs both sender_pub and
        // wrapped.
        if (!approve || (*approve && (!bytes(text(*body, "sender_pub")) || !bytes(text(*body, "wrapped"))))) {
            refuse(response, 400, "bad_request");
            return;
        }
        // Set for both answers, which takes the claim off the pending list. An answered claim
        // without an approval is one that was declined.
        claim->answered = true;
        if (*approve)
            claim->approval = std::pair(*text(*body, "sender_pub"), *text(*body, "wrapped"));
        reply(response, 200);
    });
}

} // namespace plivok
