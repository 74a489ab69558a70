/*
 * Follows one request to a phone from sending to removal, with tag_ as its state. ask() puts a new
 * tag in place and spawns post(), which sends the parcel, moves the tag to waiting and starts the
 * deadline watch. take() and watchDeadline() end the request through settle(), which leaves the
 * tag to leave() for its last moments. The tasks can outlive their tag, so after each wait they
 * look at tag_ afresh.
 */
#include "capsules/MacLinka.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "capsules/AskParcel.h"
#include "capsules/AskWire.h"
#include "kit/parcels/SendFailure.h"
#include "platform/Power.h"

#include <QUuid>

#include <algorithm>

namespace plivok {

namespace {

constexpr Log log{"linka"};

// A deadline already past gives zero, not a negative wait: from 100 to 102.5 is 2.5 seconds, from
// 103 to 100 is 0.
Duration until(UnixTime from, UnixTime to)
{
    const double seconds = std::max(to.seconds - from.seconds, 0.0);
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds));
}

// Sending counts as open too, because an answer can be taken while post() still waits for the
// send.
bool open(MacLinka::Phase phase)
{
    return phase == MacLinka::Phase::sending || phase == MacLinka::Phase::waiting;
}

} // namespace

MacLinka::MacLinka(AskPost& post, Clock& clock, std::filesystem::path scratch, QObject* parent)
    : QObject(parent), post_(post), clock_(clock), scratch_(std::move(scratch))
{
}

MacLinka::~MacLinka() = default;

void MacLinka::setTag(std::optional<Tag> tag)
{
    if (tag == tag_)
        return;
    tag_ = std::move(tag);
    emit tagChanged();
}

void MacLinka::ask(AskWant want, const DeviceCard& phone)
{
    if (!post_.canSend())
        return;
    const AskNote note = AskNote::make(randomID(), label(want), want, AskWire::defaultTTL, std::nullopt);
    const auto at = now();
    // The old tag is about to be overwritten, and its share would be lost with it. A request still
    // sending has no share yet; post() settles that one when it finds another tag.
    if (tag_ && tag_->share)
        post_.settleUpload(*tag_->share);
    Tag tag;
    tag.note = note;
    tag.phone = QByteArray(reinterpret_cast<const char*>(phone.pub.data()), qsizetype(phone.pub.size()));
    tag.phoneName = phone.name;
    tag.sent = at;
    tag.deadline = UnixTime{at.seconds + double(note.ttl)};
    // The tag must stand before post() is spawned, which knows its request by the note id in tag_.
    setTag(std::move(tag));
    // The timed step of a replaced request keeps running; each one checks whose tag it finds.
    scope_.spawn(post(note, phone, post_.account()));
}

// Takes its arguments by value, because the coroutine goes on after ask() has returned and its
// caller's card may be gone.
Task<void> MacLinka::post(AskNote note, DeviceCard phone, std::optional<RelayAccount> account)
{
    const auto folder =
        scratch_ / ("linka-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString());
    std::optional<QString> share;
    std::exception_ptr failure;
    try {
        const ShareSource source = AskWire::write(note, folder);
        share = co_await post_.send(source, phone, note.text, std::move(account));
    } catch (...) {
        failure = std::current_exception();
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    // Worked out after the send, since tag_ may by now be empty or hold a newer request.
    const bool ours = tag_ && tag_->note.id == note.id;
    if (failure) {
        log.error("linka: pytanie nie wyszło (%1)", SendFailure::logReason(failure));
        if (ours)
            settle(Phase::failed);
        co_return;
    }
    // An answer may have closed the tag during the send. Then the share is settled here and never
    // put into the tag, so leave() does not settle it again.
    if (ours && tag_->phase == Phase::sending) {
        Tag tag = *tag_;
        tag.share = share;
        tag.phase = Phase::waiting;
        setTag(std::move(tag));
        armDeadline();
    } else {
        post_.settleUpload(*share);
    }
}

void MacLinka::armDeadline()
{
    // The watch of a replaced request has to go: it checks the phase but no id, and would end this
    // request at the old deadline.
    timer_.cancel();
    if (!tag_)
        return;
    timer_ = scope_.spawn(watchDeadline(tag_->deadline));
}

Task<void> MacLinka::watchDeadline(UnixTime deadline)
{
    co_await clock_.sleep(until(now(), deadline));
    if (tag_ && tag_->phase == Phase::waiting)
        settle(Phase::gone);
}

void MacLinka::settle(Phase phase)
{
    if (!tag_ || tag_->phase == Phase::answered || tag_->phase == Phase::falling || tag_->phase == Phase::gone)
        return;
    timer_.cancel();
    Tag tag = *tag_;
    tag.phase = phase;
    if (phase == Phase::failed)
        tag.notice = tx("Nie doszło");
    else if (phase == Phase::declined)
        tag.notice = tx("Nie teraz");
    const QString id = tag.note.id;
    setTag(std::move(tag));
    timer_ = scope_.spawn(leave(phase, id));
}

Task<void> MacLinka::leave(Phase phase, QString id)
{
    // A failed or refused tag keeps its notice for 4 seconds and then leaves in 0.45, so 4.45 in
    // all; an answered or expired one has just the 0.45.
    if (phase == Phase::failed || phase == Phase::declined) {
        co_await clock_.sleep(noticeTime);
        if (!tag_ || tag_->note.id != id)
            co_return;
        Tag tag = *tag_;
        tag.phase = phase == Phase::declined ? Phase::falling : Phase::gone;
        setTag(std::move(tag));
    }
    co_await clock_.sleep(leaveTime);
    if (!tag_ || tag_->note.id != id)
        co_return;
    if (tag_->share)
        post_.settleUpload(*tag_->share);
    setTag(std::nullopt);
}

std::vector<ReceivedParcel::Item> MacLinka::take(const std::vector<ReceivedParcel::Item>& items, const QByteArray& from)
{
    const auto ask = AskParcel::read(items);
    const bool fromPhone = tag_ && tag_->phone == from;
    if (!ask) {
        if (fromPhone)
            markAnswered();
        return AskParcel::otherItems(items);
    }
    if (std::holds_alternative<AskNote>(ask->what))
        return {}; // a request to this computer: nothing here answers one
    if (const auto* answer = std::get_if<AskParcel::Answer>(&ask->what)) {
        // For an answer either sign is enough, the id or the asked phone as sender. A refusal
        // needs both, and a request still open.
        if (tag_ && (tag_->note.id == answer->reply || fromPhone))
            markAnswered();
        return AskParcel::otherItems(items);
    }
    const auto& declined = std::get<AskParcel::Declined>(ask->what);
    if (tag_ && tag_->note.id == declined.reply && fromPhone && open(tag_->phase))
        settle(Phase::declined);
    return {};
}

void MacLinka::markAnswered()
{
    if (tag_ && open(tag_->phase))
        settle(Phase::answered);
}

std::vector<DeviceCard> MacLinka::askablePhones(const std::vector<DeviceCard>& cards)
{
    std::vector<DeviceCard> phones;
    // A card that does not say whether it accepts requests counts as one that does not.
    for (const auto& card : cards)
        if ((card.kind == DeviceKind::iphone || card.kind == DeviceKind::ipad) && card.asks.value_or(false)
            && card.canReceive())
            phones.push_back(card);
    return phones;
}

QString MacLinka::label(AskWant want)
{
    switch (want) {
    case AskWant::photo:
        return tx("Zdjęcie na Maca");
    case AskWant::video:
        return tx("Film na Maca");
    case AskWant::file:
        return tx("Plik na Maca");
    case AskWant::text:
        return tx("Tekst na Maca");
    case AskWant::any:
        break;
    }
    return tx("Coś na Maca");
}

MacForm thisMacForm()
{
    // Initialised at the first call, so the battery is looked up then and not at program start.
    static const MacForm form = Power::hasInternalBattery() ? MacForm::laptop : MacForm::desktop;
    return form;
}

} // namespace plivok
