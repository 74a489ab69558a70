/*
 * Publishes and browses one service type and passes events to the owner through the event loop.
 * Callbacks from the advertiser and the browser hand their work to later, which runs it on a
 * subsequent turn if the object still exists. A listener supplies the port to publish, so it is
 * opened before the first advertisement and closed after the last.
 */
#include "kit/exchange/NearbyService.h"

#include "kit/exchange/RefusingListener.h"
#include "platform/DiscoveryError.h"

#include <QTimer>
#include <QUuid>

#include <cerrno>

namespace plivok {

NearbyService::NearbyService(Clock& clock, QString type, std::function<void()> seen,
                             std::function<void(const char*, const QString&)> failed)
    : clock_(clock),
      type_(std::move(type)),
      seen_(std::move(seen)),
      failed_(std::move(failed)),
      self_(std::make_shared<NearbyService*>(this))
{
}

QString NearbyService::freshName()
{
    // A UUID that begins with 3f2504e0 gives the name plivok-3f2504e0.
    return QStringLiteral("plivok-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toLower();
}

NearbyService::~NearbyService()
{
    // Dropped first, so that calls already queued, and callbacks raised while stop tears things
    // down, find nothing to lock.
    self_.reset();
    stop();
}

void NearbyService::later(std::function<void(NearbyService&)> call)
{
    QTimer::singleShot(0, [weak = std::weak_ptr(self_), call = std::move(call)] {
        if (const auto alive = weak.lock())
            call(**alive);
    });
}

void NearbyService::advertise(const QString& name, TxtRecord txt)
{
    // The listener and the advertiser are made once and reused, so publishing again keeps the
    // port. After a failed open both stay empty and the next call tries again.
    if (!advertiser_) {
        listener_ = RefusingListener::open();
        if (!listener_) {
            log_.error("obok: nie da się ogłosić (%1)", errno);
            return;
        }
        advertiser_ = std::make_unique<Advertiser>(clock_, [this] {
            if (advertiser_ && advertiser_->state() == Advertiser::State::failed) {
                // Copied now, because the advertiser may be gone by the time the queued call runs.
                const QString problem = advertiser_->problem();
                later([problem](NearbyService& self) { self.failed_("ogłoszenie", problem); });
            }
        });
    }
    try {
        advertiser_->publish({type_, name, listener_->port(), std::move(txt)});
    } catch (const DiscoveryError& error) {
        log_.error("obok: nie da się ogłosić (%1)", QString::fromUtf8(error.what()));
    }
}

void NearbyService::browse()
{
    browser_ = std::make_unique<Browser>(
        clock_, type_,
        [this](Browser::Change, const FoundService&) { later([](NearbyService& self) { self.seen_(); }); },
        [this] {
            if (browser_ && browser_->state() == Browser::State::failed) {
                const QString problem = browser_->problem();
                later([problem](NearbyService& self) { self.failed_("szukanie", problem); });
            }
        });
}

std::vector<FoundService> NearbyService::services() const
{
    return browser_ ? browser_->services() : std::vector<FoundService>{};
}

void NearbyService::stop()
{
    // The advertisement goes before the port it names is closed.
    advertiser_.reset();
    listener_.reset();
    browser_.reset();
}

} // namespace plivok
