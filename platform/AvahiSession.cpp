#include "platform/AvahiSession.h"

#include "base/Log.h"

#include <avahi-client/client.h>
#include <avahi-common/error.h>

#include <QMetaObject>

namespace plivok {
namespace {

constexpr Log log{"avahi"};
constexpr auto busRetry = std::chrono::seconds{10};

} // namespace

AvahiSession::AvahiSession(Clock& clock, std::function<void()> changed) : clock_(clock), changed_(std::move(changed)) {}

AvahiSession::~AvahiSession()
{
    changed_ = nullptr;
    drop();
}

void AvahiSession::start()
{
    if (!client_ && !retry_.pending())
        connectNow();
}

AvahiClient* AvahiSession::client() const
{
    return status_ == Status::running || status_ == Status::hostBusy ? client_ : nullptr;
}

void AvahiSession::connectNow()
{
    int error = 0;
    // Without the daemon the client waits for it rather than failing.
    auto* made = avahi_client_new(poll_.api(), AVAHI_CLIENT_NO_FAIL, &AvahiSession::onClient, this, &error);
    if (!made) {
        problem_ = QString::fromUtf8(avahi_strerror(error));
        retry_ = clock_.after(busRetry, [this] { connectNow(); });
        set(Status::noBus);
        return;
    }
    client_ = made;
    onClient(made, avahi_client_get_state(made), this);
}

void AvahiSession::drop()
{
    if (auto* old = std::exchange(client_, nullptr))
        avahi_client_free(old);
}

void AvahiSession::onClient(AvahiClient* client, AvahiClientState state, void* opaque)
{
    auto* self = static_cast<AvahiSession*>(opaque);
    // The first call may come from inside avahi_client_new, before it has returned the client.
    self->client_ = client;
    switch (state) {
    case AVAHI_CLIENT_S_RUNNING:
        self->set(Status::running);
        break;
    case AVAHI_CLIENT_S_REGISTERING:
    case AVAHI_CLIENT_S_COLLISION:
        self->set(Status::hostBusy);
        break;
    case AVAHI_CLIENT_CONNECTING:
        self->set(Status::connecting);
        break;
    case AVAHI_CLIENT_FAILURE:
    default: {
        // The daemon went away or restarted: this client is dead for good. Its owner lets go of what it
        // made first; the client itself goes once Avahi has returned from this call.
        self->problem_ = QString::fromUtf8(avahi_strerror(avahi_client_errno(client)));
        self->set(Status::connecting);
        QMetaObject::invokeMethod(
            &self->context_,
            [self, client] {
                if (self->client_ == client) {
                    self->drop();
                    self->connectNow();
                }
            },
            Qt::QueuedConnection);
        break;
    }
    }
}

void AvahiSession::set(Status status)
{
    const bool same = status == status_;
    status_ = status;
    // One line when the daemon goes and one when it is back, however often it is asked for meanwhile.
    if ((status == Status::noBus || status == Status::connecting) && !away_) {
        away_ = true;
        log.warning("Avahi: demon nieosiągalny (%1); telefony w sieci nie znajdą tego komputera, dopóki nie wróci",
                    problem_.isEmpty() ? QStringLiteral("czekam na niego") : problem_);
    } else if (status == Status::running && away_) {
        away_ = false;
        log.notice("Avahi: demon znów działa");
    }
    if (!same && changed_)
        changed_();
}

} // namespace plivok
