/*
 * Serves the name directory: checking, claiming, updating, renewing, releasing and looking up an
 * @name. The lambdas bound and timed check a signed request and answer it themselves when it
 * fails, and proof signs what the directory vouches for with nameKey_. Each handler takes lock_
 * before it touches names_ and keeps it to the end, so two claims of one name cannot both succeed.
 * The lambdas do not lock, so they must be called with it held where they read names_.
 */
#include "tools/relay/StandInRelay.h"

#include "kit/identity/Handle.h"
#include "kit/identity/NameProof.h"
#include "kit/identity/PersonIdentity.h"
#include "kit/identity/SignedPersonCard.h"
#include "kit/identity/SigningLabel.h"
#include "tools/relay/RelayReplies.h"

#include <cstdlib>

namespace plivok {

using namespace relayreplies;

namespace {

// Always eight bytes, filled from the last one back: 258 becomes six zero bytes, then 1 and 2. The
// fixed width keeps signed payloads unambiguous.
QByteArray bigEndian(std::int64_t value)
{
    QByteArray bytes(8, '\0');
    for (int i = 7; i >= 0; --i, value >>= 8)
        bytes[i] = char(value & 0xff);
    return bytes;
}

// Owns nothing, so the vector must outlive the view.
QByteArrayView view(const std::vector<std::uint8_t>& bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())};
}

/// The @name of a request in normal form.
std::optional<std::string> handleOf(const std::optional<std::string>& given)
{
    if (!given)
        return std::nullopt;
    const auto parsed = Handle::parse(QString::fromStdString(*given));
    if (!parsed)
        return std::nullopt;
    return parsed->toStdString();
}

} // namespace

void StandInRelay::names()
{
    auto& s = *server_;

    // A proof that the directory's key vouches for this @name and person key for its lifetime.
    const auto proof = [this](const std::string& handle, const std::vector<std::uint8_t>& person) {
        // The expiry is signed and also sent in front of the signature, so a reader can rebuild
        // the message. With 64 bytes of Ed25519 signature the proof is 72 bytes, or 96 characters
        // once encoded.
        const QByteArray expiry = bigEndian(std::int64_t(now()) + NameProof::lifetime);
        const QByteArray message = labelledMessage(
            SigningLabel::name, NameProof::payload(QString::fromStdString(handle), view(person), expiry));
        const auto signature = nameKey_.sign(message);
        QByteArray bytes = expiry;
        bytes.append(reinterpret_cast<const char*>(signature.data()), qsizetype(signature.size()));
        return Base64Url::encode(bytes).toStdString();
    };

    // The card of a claim or update: signed, carrying an @name, its find signature right.
    struct Bound {
        std::string handle;
        Name name;
    };
    // Reads no shared state. Nothing returned means the response already holds the refusal.
    const auto bound = [](const Request& request, Response& response) -> std::optional<Bound> {
        const auto body = object(request);
        const auto card = body ? text(*body, "card") : std::nullopt;
        const auto sig = body ? text(*body, "sig") : std::nullopt;
        const auto cardBytes = bytes(card);
        const auto sigBytes = bytes(sig);
        const auto verified = cardBytes && sigBytes ? SignedPersonCard::verify(*cardBytes, *sigBytes) : std::nullopt;
        // Each step above passes on a missing value, so this one check covers a bad body, field,
        // encoding or signature. The @name must already be in normal form, because it becomes the
        // key of names_.
        if (!verified || !verified->handle || !Handle::isNormal(*verified->handle)) {
            refuse(response, 400, "bad_request");
            return std::nullopt;
        }
        Bound result{verified->handle->toStdString(),
                     Name{*card, *sig, {}, {verified->person.begin(), verified->person.end()}, verified->seq}};
        // Without this field find stays empty. As an update replaces the whole record, leaving it
        // out takes the name out of lookups.
        if (body->contains("find")) {
            const auto find = text(*body, "find");
            const auto findBytes = bytes(find);
            const auto findSig = bytes(text(*body, "find_sig"));
            // The zero byte ends the name, so it cannot run into the number after it. For a name
            // of 3 bytes and a find of 32 the payload is 3 + 1 + 8 + 32 = 44 bytes. Including seq
            // ties the find signature to this version of the card.
            QByteArray payload = verified->handle->toUtf8();
            payload.append('\0');
            payload.append(bigEndian(verified->seq));
            if (findBytes)
                payload.append(*findBytes);
            // A find is either empty or 32 bytes, and needs its own signature in both cases.
            if (!findBytes || (!findBytes->isEmpty() && findBytes->size() != 32) || !findSig
                || !PersonIdentity::verify(*findSig, SigningLabel::find, payload, view(result.name.person))) {
                refuse(response, 400, "bad_request");
                return std::nullopt;
            }
            result.name.find = *find;
        }
        return result;
    };
    // Sends back the card now held, so the sender can see what its own is behind.
    const auto stale = [](Response& response, const Name& held) {
        reply(response, 409, Reply{{"error", "stale"}, {"card", held.card}, {"sig", held.sig}});
    };

    s.Get("/api/name/free", [this](const Request& request, Response& response) {
        const auto handle = handleOf(header(request, "X-Pliv-Name"));
        const std::lock_guard hold(lock_);
        if (!account(request, response))
            return;
        // A name counts as taken for its own holder too. The 204 reserves nothing; the later claim
        // decides.
        if (!handle)
            refuse(response, 400, "bad_name");
        else if (names_.contains(*handle))
            refuse(response, 409, "taken");
        else
            response.status = 204;
    });
    s.Post("/api/name", [this, proof, bound, stale](const Request& request, Response& response) {
        const std::lock_guard hold(lock_);
        if (!account(request, response))
            return;
        auto claimed = bound(request, response);
        if (!claimed)
            return;
        // Keeps each person key to one name. The same name is let through, so a holder may claim
        // it again.
        for (const auto& [handle, held] : names_)
            if (held.person == claimed->name.person && handle != claimed->handle) {
                refuse(response, 409, "has_name");
                return;
            }
        if (const auto held = names_.find(claimed->handle); held != names_.end()) {
            if (held->second.person != claimed->name.person) {
                refuse(response, 409, "taken");
                return;
            }
            // An equal seq passes, so repeating a claim whose reply was lost gets a new proof
            // instead of an error. With seq 5 held, 4 is stale, while 5 and 6 are stored.
            if (held->second.seq > claimed->name.seq) {
                stale(response, held->second);
                return;
            }
        }
        names_[claimed->handle] = claimed->name;
        reply(response, 200, Reply{{"proof", proof(claimed->handle, claimed->name.person)}});
    });
    // Asks for no account token: the signed card must carry the person key that holds the name.
    // Unlike a claim it never creates a record.
    s.Put("/api/name", [this, proof, bound, stale](const Request& request, Response& response) {
        const std::lock_guard hold(lock_);
        auto updated = bound(request, response);
        if (!updated)
            return;
        const auto held = names_.find(updated->handle);
        if (held == names_.end()) {
            refuse(response, 404, "not_found");
            return;
        }
        if (held->second.person != updated->name.person) {
            refuse(response, 409, "taken");
            return;
        }
        if (held->second.seq > updated->name.seq) {
            stale(response, held->second);
            return;
        }
        held->second = updated->name;
        reply(response, 200, Reply{{"proof", proof(updated->handle, updated->name.person)}});
    });

    // Renewal and release are signed by the holder over the @name and a time near the relay's own.
    const auto timed = [this](const Request& request, Response& response,
                              std::string_view label) -> std::optional<std::string> {
        const auto body = object(request);
        auto handle = handleOf(body ? text(*body, "handle") : std::nullopt);
        const auto at = body ? integer(*body, "at") : std::nullopt;
        const auto sig = body ? bytes(text(*body, "sig")) : std::nullopt;
        if (!handle) {
            refuse(response, 400, "bad_name");
            return std::nullopt;
        }
        const auto held = names_.find(*handle);
        if (held == names_.end()) {
            refuse(response, 404, "not_found");
            return std::nullopt;
        }
        // The signed bytes are the name in normal form, a zero byte and the time in eight bytes.
        QByteArray payload = QByteArray::fromStdString(*handle);
        payload.append('\0');
        if (at)
            payload.append(bigEndian(*at));
        // The time may be off by up to 300 seconds either way, which limits how long one signed
        // request stays usable: signed at 1000, it passes at 1300 and fails at 1301. The label
        // differs between renewal and release, so a signature for one does not serve for the
        // other.
        if (!at || std::llabs(*at - std::int64_t(now())) > 300 || !sig
            || !PersonIdentity::verify(*sig, label, payload, view(held->second.person))) {
            refuse(response, 400, "bad_request");
            return std::nullopt;
        }
        return handle;
    };
    s.Post("/api/name/proof", [this, proof, timed](const Request& request, Response& response) {
        const std::lock_guard hold(lock_);
        // The subscript cannot add an empty record, as timed has just found the name under the
        // same lock.
        if (const auto handle = timed(request, response, SigningLabel::renew))
            reply(response, 200, Reply{{"proof", proof(*handle, names_[*handle].person)}});
    });
    s.Delete("/api/name", [this, timed](const Request& request, Response& response) {
        const std::lock_guard hold(lock_);
        if (const auto handle = timed(request, response, SigningLabel::release)) {
            // The seq goes with the record, so whoever claims the name next has no earlier card to
            // be measured against.
            names_.erase(*handle);
            reply(response, 200);
        }
    });
    s.Get("/api/name", [this, proof](const Request& request, Response& response) {
        const auto handle = handleOf(header(request, "X-Pliv-Name"));
        const std::lock_guard hold(lock_);
        const auto held = handle ? names_.find(*handle) : names_.end();
        // A name held without a find gets the same answer as an unknown one, so the reply does not
        // reveal that it is taken.
        if (held == names_.end() || held->second.find.empty()) {
            refuse(response, 404, "not_found");
            return;
        }
        // The proof is made anew for each lookup, so its lifetime counts from this answer and not
        // from the claim.
        reply(response, 200,
              Reply{{"card", held->second.card},
                    {"sig", held->second.sig},
                    {"proof", proof(*handle, held->second.person)},
                    {"find", held->second.find}});
    });
}

} // namespace plivok
