/*
 * Turns a wanted advertisement into an Avahi entry group and keeps the two in step. publish stores
 * the wish, and registerNow hands it to the daemon if the session runs; otherwise the wish waits
 * until sessionChanged calls registerNow again. The daemon's answer comes later through onGroup,
 * which confirms, renames or fails. The name asked for stays in wanted_, while nameInUse_ holds
 * the one actually registered. A group belongs to the session's client, so it has to be freed
 * before that client is.
 */
#include "platform/Advertiser.h"

#include "base/Log.h"
#include "platform/DiscoveryError.h"

#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/domain.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>

#include <memory>

namespace plivok {
namespace {

constexpr Log log{"avahi"};

using StringList = std::unique_ptr<AvahiStringList, decltype(&avahi_string_list_free)>;

StringList stringsOf(const TxtRecord& txt)
{
    // Avahi adds each string at the head of the list, so "a", "b" builds b, a and the reversal
    // restores a, b. An empty record stays a null list.
    AvahiStringList* list = nullptr;
    for (const auto& entry : Txt::strings(txt))
        list = avahi_string_list_add_arbitrary(list, reinterpret_cast<const uint8_t*>(entry.constData()),
                                               std::size_t(entry.size()));
    return {avahi_string_list_reverse(list), &avahi_string_list_free};
}

// A DNS label holds 63 bytes; a longer name is cut at a character boundary rather than refused.
QByteArray labelOf(const QString& name)
{
    auto bytes = name.toUtf8();
    if (bytes.size() > AVAHI_LABEL_MAX - 1) {
        // bytes[end] is the first byte to be cut off. While it is a UTF-8 continuation byte, the
        // character before it would be split, so the cut moves back. With 62 ASCII bytes and a
        // two-byte letter, end goes from 63 to 62 and the whole letter is dropped.
        qsizetype end = AVAHI_LABEL_MAX - 1;
        while (end > 0 && (uchar(bytes[end]) & 0xc0) == 0x80)
            --end;
        bytes.truncate(end);
    }
    return bytes;
}

// publish calls this before it touches anything, so a throw leaves the current advertisement as it
// was. The name is tested in its shortened form, and the record is encoded only for the exception
// it may raise.
void check(const Advertisement& what)
{
    if (!avahi_is_valid_service_type_strict(what.type.toUtf8().constData()))
        throw DiscoveryError(DiscoveryError::Kind::badType);
    if (!avahi_is_valid_service_name(labelOf(what.name).constData()))
        throw DiscoveryError(DiscoveryError::Kind::badName);
    (void)Txt::strings(what.txt);
}

} // namespace

Advertiser::Advertiser(Clock& clock, std::function<void()> changed)
    : changed_(std::move(changed)), session_(clock, [this] { sessionChanged(); })
{
    session_.start();
}

Advertiser::~Advertiser()
{
    // Silenced first, so that nothing calls the owner during destruction. The group goes here
    // because session_, a member, frees its client only after this body.
    changed_ = nullptr;
    dropGroup();
}

QString Advertiser::name() const
{
    return wanted_ ? QString::fromUtf8(nameInUse_) : QString();
}

void Advertiser::publish(Advertisement what)
{
    check(what);
    // Compares with the name asked for, not the one in use: publishing "Name" again while
    // registered as "Name #2" keeps the registration.
    if (wanted_ && state_ != State::failed && wanted_->type == what.type && wanted_->name == what.name
        && wanted_->port == what.port) {
        setTxt(std::move(what.txt));
        return;
    }
    dropGroup();
    nameInUse_ = labelOf(what.name);
    wanted_ = std::move(what);
    registerNow();
}

void Advertiser::setTxt(TxtRecord txt)
{
    // Encoded before anything is stored, so a record that throws leaves the old one in wanted_.
    auto strings = stringsOf(txt);
    if (!wanted_ || wanted_->txt == txt)
        return;
    wanted_->txt = std::move(txt);
    if (!group_ || avahi_entry_group_is_empty(group_))
        return; // the next registration carries it
    const auto type = wanted_->type.toUtf8();
    if (avahi_entry_group_update_service_txt_strlst(group_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0),
                                                    nameInUse_.constData(), type.constData(), nullptr, strings.get())
        < 0) {
        log.warning("Avahi: nie da się zmienić rekordu TXT (%1), ogłaszam od nowa",
                    QString::fromUtf8(avahi_strerror(avahi_client_errno(session_.client()))));
        // The group is emptied and filled again from wanted_, which already holds the new record,
        // under the name in use.
        avahi_entry_group_reset(group_);
        registerNow();
    }
}

void Advertiser::withdraw()
{
    dropGroup();
    wanted_.reset();
    nameInUse_.clear();
    set(State::idle);
}

void Advertiser::sessionChanged()
{
    switch (session_.status()) {
    case AvahiSession::Status::running:
        // After hostBusy the emptied group is filled again; after a lost connection group_ is null
        // and a new one is made.
        registerNow();
        break;
    case AvahiSession::Status::hostBusy:
        // The host's own records are being registered; services follow once the daemon runs again.
        if (group_)
            avahi_entry_group_reset(group_);
        if (wanted_)
            set(State::registering);
        break;
    case AvahiSession::Status::connecting:
    case AvahiSession::Status::noBus:
        // The session calls this before it frees the old client, so the group is still valid to
        // free.
        dropGroup();
        problem_ = session_.problem();
        if (wanted_)
            set(State::noDaemon);
        break;
    }
}

void Advertiser::registerNow()
{
    if (!wanted_)
        return;
    auto* client = session_.client();
    if (session_.status() != AvahiSession::Status::running || !client) {
        set(session_.status() == AvahiSession::Status::hostBusy ? State::registering : State::noDaemon);
        return;
    }
    if (!group_)
        group_ = avahi_entry_group_new(client, &Advertiser::onGroup, this);
    if (!group_)
        return fail(avahi_client_errno(client));
    const auto type = wanted_->type.toUtf8();
    const auto strings = stringsOf(wanted_->txt);
    // Each round starts from an empty group, so a reused one never holds the service twice. If
    // "Name" is taken locally, the next round tries "Name #2", and so on until the daemon accepts
    // or gives another error.
    for (;;) {
        avahi_entry_group_reset(group_);
        const int added = avahi_entry_group_add_service_strlst(
            group_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0), nameInUse_.constData(), type.constData(),
            nullptr, nullptr, wanted_->port, strings.get());
        if (added == AVAHI_ERR_COLLISION) { // taken by another service of this very machine
            takeAlternativeName();
            continue;
        }
        if (added < 0)
            return fail(added);
        break;
    }
    // Success only means that the daemon has begun to probe and announce; onGroup reports the
    // outcome.
    if (const int committed = avahi_entry_group_commit(group_); committed < 0)
        return fail(committed);
    set(State::registering);
}

void Advertiser::onGroup(AvahiEntryGroup* group, AvahiEntryGroupState state, void* opaque)
{
    auto* self = static_cast<Advertiser*>(opaque);
    // Skips calls for a group already let go, and those made before avahi_entry_group_new has
    // returned its pointer.
    if (group != self->group_)
        return;
    switch (state) {
    case AVAHI_ENTRY_GROUP_ESTABLISHED:
        log.info("Avahi: ogłoszono „%1”", QString::fromUtf8(self->nameInUse_));
        self->set(State::registered);
        break;
    case AVAHI_ENTRY_GROUP_COLLISION:
        // Here the name was taken on the network after the commit, unlike the local collision that
        // registerNow sees at once.
        self->takeAlternativeName();
        self->registerNow();
        break;
    case AVAHI_ENTRY_GROUP_FAILURE:
        self->fail(avahi_client_errno(avahi_entry_group_get_client(group)));
        break;
    default:
        break;
    }
}

void Advertiser::takeAlternativeName()
{
    std::unique_ptr<char, decltype(&avahi_free)> next{avahi_alternative_service_name(nameInUse_.constData()),
                                                      &avahi_free};
    log.notice("Avahi: nazwa „%1” zajęta, biorę „%2”", QString::fromUtf8(nameInUse_), QString::fromUtf8(next.get()));
    nameInUse_ = QByteArray(next.get());
    // Called directly, because a new name need not come with a new state.
    if (changed_)
        changed_();
}

void Advertiser::dropGroup()
{
    // group_ is cleared before the free, so a callback during it no longer matches.
    if (auto* group = std::exchange(group_, nullptr))
        avahi_entry_group_free(group);
}

// Nothing retries by itself after this: the next publish, or the session running again, makes a
// new group. problem_ is set before the state, so the owner can read it from changed_.
void Advertiser::fail(int error)
{
    problem_ = QString::fromUtf8(avahi_strerror(error));
    log.error("Avahi: nie da się ogłosić „%1” (%2)", QString::fromUtf8(nameInUse_), problem_);
    dropGroup();
    set(State::failed);
}

void Advertiser::set(State state)
{
    if (state == state_)
        return;
    state_ = state;
    if (changed_)
        changed_();
}

QString Advertiser::explain(State state)
{
    switch (state) {
    case State::noDaemon:
        return QStringLiteral("Usługa Avahi nie działa, więc telefony nie znajdą tego komputera w sieci lokalnej.");
    case State::failed:
        return QStringLiteral("Avahi nie ogłasza tego komputera, więc telefony go nie znajdą.");
    default:
        return {};
    }
}

} // namespace plivok
