#include "kit/ownid/NameKeeper.h"

#include "kit/identity/NameProof.h"
#include "kit/ownid/NameDirectoryError.h"

#include <algorithm>

namespace plivok {

namespace {

using Case = NameDirectoryError::Case;

bool liesOn(const FindKey& key, const NameKeeper::Place& place)
{
    return key.server == place.server && key.box == place.keys.box;
}

std::optional<NameKeeper::Place> placeOf(const NameKeeper::Request& request)
{
    if (!request.box || !request.server)
        return std::nullopt;
    return NameKeeper::Place{*request.box, *request.server};
}

bool hasHandle(const OwnPerson& own)
{
    return own.handle && !own.handle->isEmpty();
}

} // namespace

NameKeeper::Visible NameKeeper::visible() const
{
    Visible shown;
    if (const auto& card = person_.card())
        shown.seq = card->seq;
    if (const auto& own = person_.own()) {
        shown.proof = own->proof;
        if (own->find)
            shown.find = own->find->post;
    }
    return shown;
}

bool NameKeeper::proofDue(const std::optional<QByteArray>& proof) const
{
    if (!proof || proof->size() != NameProof::size)
        return true;
    const auto expiry = NameProof::expiry(*proof);
    if (!expiry)
        return true;
    const std::int64_t issued = *expiry - NameProof::lifetime;
    return nowSeconds() - issued >= NameProof::renewAfter;
}

Task<bool> NameKeeper::maintain(std::optional<BoxKeys> keys, std::optional<UrlText> server)
{
    Request request{std::move(keys), std::move(server)};
    if (maintaining_) {
        again_ = std::move(request);
        co_return false;
    }
    maintaining_ = true;
    // A run that is cancelled midway must not keep every later run waiting for it.
    struct Running {
        NameKeeper& keeper;
        ~Running()
        {
            keeper.maintaining_ = false;
            keeper.again_.reset();
        }
    } running{*this};
    const Visible before = visible();
    again_.reset();
    co_await refresh(std::move(request));
    while (again_) {
        Request next = *std::exchange(again_, std::nullopt);
        co_await refresh(std::move(next));
    }
    co_return visible() != before;
}

Task<void> NameKeeper::refresh(Request request)
{
    if (!person_.identity() || !person_.own() || !person_.card() || !person_.lastDevice())
        co_return;
    const auto place = placeOf(request);
    if (!hasHandle(*person_.own())) {
        co_await retireFindKeys(place);
        co_return;
    }

    if (person_.role() == PersonKeeper::Role::creates && !keys_.empty() && proofDue(person_.own()->proof)) {
        const QString handle = *person_.own()->handle;
        const auto renewing = inUse();
        try {
            const QByteArray answer = co_await directory_.renewProof(handle, person_.identity()->copy(), clock_.now());
            if (provesOwn(answer, handle))
                co_await onRecord(renewing, [handle, answer](PersonKeeper& person) {
                    person.withNaming(std::nullopt, false, [handle, answer](OwnPerson& record) {
                        if (record.handle == handle)
                            record.proof = answer;
                    });
                });
        } catch (...) {
            // Still due, so the next run asks again.
        }
    }

    const auto& own = person_.own();
    if (!own)
        co_return;
    if (own->findable.value_or(true) && person_.isMainDevice() && place && !(own->find && liesOn(*own->find, *place))) {
        bool published = false;
        try {
            co_await publishFindKey(makeFindKey(*place), place->keys, {});
            published = true;
        } catch (...) {
        }
        if (published) {
            co_await retireFindKeys(place);
            co_return;
        }
    }
    co_await retireFindKeys(place);
    try {
        co_await publishCard(std::nullopt, {});
    } catch (...) {
        // The card is still behind, and the next run publishes it.
    }
}

Task<void> NameKeeper::publishCard(std::optional<QString> find, PersonKeeper::OwnChange change)
{
    // The publication is of the identity in use when it began: one switched meanwhile ends it.
    const auto began = inUse();
    const auto usable = [this, &began] {
        const auto& own = person_.own();
        const auto& card = person_.card();
        if (!person_.identity() || !own || !own->card || !card || !card->handle || inUse() != began)
            throw NameDirectoryError(Case::unavailable);
    };
    for (int call = 1;; ++call) {
        usable();
        if (person_.own()->listed == person_.card()->seq) {
            // The repair of the listed card is judged and made on the state the stores hold, and never
            // stops the publication.
            try {
                co_await onStores([](PersonKeeper& keeper) {
                    const auto& own = keeper.own();
                    const auto& card = keeper.card();
                    if (!keeper.identity() || !own || !own->card || !card || own->listed != card->seq)
                        return;
                    const auto stored = keeper.listedCard(*keeper.identity());
                    if ((!stored && card->seq > 0) || (stored && stored->seq < card->seq))
                        keeper.setListedCard(own->card);
                });
            } catch (...) {
            }
        }
        // Everything below is judged on one state: the one here after the repair.
        usable();
        const auto& own = person_.own();
        const auto& card = person_.card();
        const PersonIdentity identity = person_.identity()->copy();
        const std::int64_t seq = card->seq;
        const std::optional<std::int64_t> listed = own->listed;
        const SignedPersonCard ownCard = *own->card;
        const std::int64_t at = card->at;

        const std::int64_t now = nowSeconds();
        const bool aged = at < now - freshCard || at > now + freshCard;
        const bool behind = listed ? *listed < seq : seq > 0;

        SignedPersonCard publishing = ownCard;
        if (!find && !behind)
            co_return;
        if (find || aged) {
            const auto resigned = person_.resignedCard(std::nullopt, {});
            if (!resigned)
                throw NameDirectoryError(Case::unavailable);
            publishing = resigned->second;
        }

        std::optional<SignedPersonCard> theirs;
        try {
            co_await directory_.update(publishing, find, identity.copy());
        } catch (const NameDirectoryError& error) {
            if (error.which() != Case::stale)
                throw;
            if (call >= maxStale || !error.card() || !newerOwnCard(*error.card(), publishing))
                throw NameDirectoryError(Case::unavailable);
            theirs = error.card();
        }
        if (theirs) {
            // The owner signed a newer card on another device: take it up and publish again.
            const auto verified = theirs->verified();
            const std::int64_t theirSeq = verified ? verified->seq : 0;
            co_await onRecord(identity.publicKey(), [theirs, theirSeq](PersonKeeper& person) {
                person.withNaming(theirs, true, [theirSeq](OwnPerson& record) { record.listed = theirSeq; });
                person.setListedCard(theirs);
            });
            continue;
        }

        const auto published = publishing.verified();
        const std::int64_t publishedSeq = published ? published->seq : seq;
        // Judged against the card the publication was made from: what was signed since stays, on its
        // own or merged onto the re-signed card, and is published by the next run.
        const bool replace = publishing != ownCard;
        co_await onRecord(identity.publicKey(),
                          [publishing, ownCard, publishedSeq, change, replace](PersonKeeper& person) {
                              person.withNaming(
                                  replace ? std::optional{publishing} : std::nullopt, false,
                                  [publishedSeq, change](OwnPerson& record) {
                                      record.listed = publishedSeq;
                                      if (change)
                                          change(record);
                                  },
                                  ownCard);
                              person.setListedCard(publishing);
                          });
        co_return;
    }
}

Task<void> NameKeeper::publishFindKey(FindKey key, BoxKeys keys, PersonKeeper::OwnChange change)
{
    co_await registerFindPoster(key, keys);
    std::exception_ptr failed;
    try {
        co_await publishCard(key.post, [key, change](OwnPerson& record) {
            record.find = key;
            if (change)
                change(record);
        });
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed) {
        co_await removePosterQuietly(key, keys);
        std::rethrow_exception(failed);
    }
    co_await addFindKey(key);
}

Task<void> NameKeeper::retireFindKeys(std::optional<Place> place)
{
    if (!place)
        co_return;
    const auto retiring = inUse();
    std::vector<FindKey> keys;
    try {
        keys = co_await listedFindKeys(*place);
    } catch (...) {
        co_return;
    }
    for (const FindKey& key : keys) {
        const auto& own = person_.own();
        const bool keeping = own && hasHandle(*own) && own->findable.value_or(true) && person_.isMainDevice()
                             && own->find && liesOn(*own->find, *place) && *own->find == key;
        if (keeping)
            continue;
        if (liesOn(key, *place)) {
            bool removed = false;
            try {
                const auto registry = posters_(key.server);
                co_await registry->removePoster(key.post, place->keys.box, place->keys.readKey);
                removed = true;
            } catch (...) {
                // Stays listed for a later run.
            }
            if (!removed)
                continue;
        }
        try {
            co_await onRecord(retiring, [key](PersonKeeper& person) {
                if (const auto& current = person.own(); current && current->find == key)
                    person.withNaming(std::nullopt, false, [key](OwnPerson& record) {
                        if (record.find == key)
                            record.find.reset();
                    });
            });
            co_await onStores([key](PersonKeeper& person) { person.forgetFindKey(key); });
        } catch (...) {
        }
    }
}

Task<std::vector<FindKey>> NameKeeper::listedFindKeys(Place place)
{
    // The list comes back through a value of its own: the step may still run after this task is gone.
    auto listed = std::make_shared<std::vector<FindKey>>();
    co_await onStores([listed, place](PersonKeeper& person) {
        auto keys = person.findKeys();
        if (const auto& own = person.own();
            own && own->find && liesOn(*own->find, place) && std::ranges::find(keys, *own->find) == keys.end()) {
            keys.push_back(*own->find);
            person.storeFindKeys(keys);
        }
        *listed = std::move(keys);
    });
    co_return std::move(*listed);
}

Task<void> NameKeeper::setFindable(bool on, std::optional<BoxKeys> keys, std::optional<UrlText> server)
{
    if (!person_.own() || !person_.lastDevice())
        co_return;
    const auto setting = inUse();
    const PersonKeeper::OwnChange setOn = [on](OwnPerson& record) { record.findable = on; };
    const Step setOnly = [setOn](PersonKeeper& person) { person.withNaming(std::nullopt, false, setOn); };
    if (!hasHandle(*person_.own())) {
        co_await onRecord(setting, setOnly);
        co_return;
    }
    const auto place = placeOf(Request{std::move(keys), std::move(server)});
    if (!on) {
        co_await publishCard(QStringLiteral(""), [](OwnPerson& record) {
            record.findable = false;
            record.find.reset();
        });
        co_await retireFindKeys(place);
        co_return;
    }
    const std::optional<FindKey> find = person_.own()->find;
    if (person_.isMainDevice() && place) {
        if (find && liesOn(*find, *place))
            co_await publishCard(find->post, setOn);
        else
            co_await publishFindKey(makeFindKey(*place), place->keys, setOn);
    } else if (find) {
        co_await publishCard(find->post, setOn);
    } else {
        co_await onRecord(setting, setOnly);
    }
}

} // namespace plivok
