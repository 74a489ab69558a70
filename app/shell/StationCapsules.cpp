/*
 * Joins a capsule keeper and a request keeper to the Station and the Postbox through three
 * adapters that hold a reference and forward. The Station calls the first two as its ports;
 * through the third the request keeper sends by the Postbox. Due items travel the other way, from
 * the keeper through its port. The constructor does the joining, and its order matters.
 */
#include "app/shell/StationCapsules.h"

#include "app/hub/Postbox.h"
#include "app/hub/Station.h"

#include <cstdint>
#include <stdexcept>

namespace plivok {

namespace {

// The Postbox let its sender go between the request and its sending.
class AskPostError : public std::runtime_error {
public:
    enum class Case : std::uint8_t { noSender };
    explicit AskPostError(Case which) : std::runtime_error("no parcel sender"), which_(which) {}
    [[nodiscard]] Case which() const { return which_; }

private:
    Case which_;
};

} // namespace

class StationCapsules::Keeper final : public CapsuleKeeper {
public:
    explicit Keeper(MacCapsules& keeper) : keeper_(keeper) {}
    bool keep(const ReceivedItem& item, const CapsuleTerm& term) override { return keeper_.keep(item, term); }
    void keep(const ReceivedParcel& parcel) override { keeper_.keep(parcel); }
    PlivResponse answer(const std::optional<CapsuleCommand>& command) override { return keeper_.answer(command); }

private:
    MacCapsules& keeper_;
};

class StationCapsules::Requests final : public PhoneRequests {
public:
    explicit Requests(MacLinka& linka) : linka_(linka) {}
    std::vector<ReceivedParcel::Item> take(const ReceivedParcel& parcel) override
    {
        // Only the items and the sender are handed on; the rest of the parcel stays here.
        return linka_.take(parcel.items, parcel.from);
    }
    void markAnswered() override { linka_.markAnswered(); }

private:
    MacLinka& linka_;
};

class StationCapsules::Post final : public AskPost {
public:
    explicit Post(Postbox& postbox) : postbox_(postbox) {}
    [[nodiscard]] bool canSend() const override { return postbox_.sender() != nullptr; }
    [[nodiscard]] std::optional<RelayAccount> account() const override { return postbox_.activeAccount(); }
    Task<QString> send(ShareSource source, DeviceCard to, QString title, std::optional<RelayAccount> account) override
    {
        ParcelSender* sender = postbox_.sender();
        // The sender is looked up afresh, since an earlier yes from canSend() says nothing of the
        // moment the sending starts.
        if (!sender)
            throw AskPostError(AskPostError::Case::noSender);
        const SentParcel parcel = co_await sender->send({std::move(source)}, std::move(to), std::move(title), false,
                                                        std::move(account), std::nullopt, std::nullopt, {});
        co_return parcel.share;
    }
    void settleUpload(const QString& share) override { postbox_.settleUpload(share); }

private:
    Postbox& postbox_;
};

// Members are made in the order the class declares them, not the order of this list. So lock_ and
// idle_ stand before keeper_ takes their addresses, and post_ stands before linka_ binds to it;
// keep those declarations in that order.
StationCapsules::StationCapsules(Parts parts)
    : station_(parts.station),
      keeper_(parts.support / "Kapsuly", parts.clock, {&lock_, &parts.power, &idle_, {}}),
      post_(std::make_unique<Post>(parts.postbox)),
      linka_(*post_, parts.clock, std::move(parts.scratch)),
      keeperPort_(std::make_unique<Keeper>(keeper_)),
      requests_(std::make_unique<Requests>(linka_))
{
    station_.setCapsules(keeperPort_.get());
    // The Station set the port's landing call just now; the keeper hands due items to it.
    keeper_.onDue = [port = keeperPort_.get()](const CapsuleRecord&, std::vector<CapsuleStore::Item> items) {
        port->onDue(std::move(items));
    };
    station_.setPhoneRequests(requests_.get());
}

// Defaulted here and not in the header, because the unique_ptr members need Keeper, Requests and
// Post complete to delete them.
StationCapsules::~StationCapsules() = default;

} // namespace plivok
