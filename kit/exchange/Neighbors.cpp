#include "kit/exchange/Neighbors.h"

#include "base/Random.h"
#include "kit/exchange/RefusingListener.h"
#include "platform/DiscoveryError.h"

#include <QTimer>
#include <QUuid>

#include <cerrno>
#include <map>

namespace plivok {

namespace {

QString newServiceName()
{
    return QStringLiteral("plivok-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toLower();
}

template <class Call>
void later(const std::shared_ptr<Neighbors*>& self, Call call)
{
    QTimer::singleShot(0, [weak = std::weak_ptr(self), call = std::move(call)] {
        if (const auto alive = weak.lock())
            call(**alive);
    });
}

} // namespace

Neighbors::Neighbors(Clock& clock)
    : clock_(clock), serviceName_(newServiceName()), self_(std::make_shared<Neighbors*>(this))
{
}

Neighbors::~Neighbors()
{
    self_.reset();
    stop();
}

void Neighbors::start(std::optional<Maker> make)
{
    if (!make) {
        make_ = {};
        stop();
        return;
    }
    make_ = std::move(*make);
    advertise();
    if (!browser_)
        browse();
    if (!rotation_) {
        rotation_ = clock_.every(rotation, [weak = std::weak_ptr(self_)] {
            const auto alive = weak.lock();
            if (!alive || !(*alive)->make_)
                return;
            (*alive)->serviceName_ = newServiceName();
            (*alive)->advertise();
        });
    }
}

void Neighbors::stop()
{
    rotation_.reset();
    restart_.reset();
    advertiser_.reset();
    listener_.reset();
    browser_.reset();
    order_.clear();
    if (!found_.empty()) {
        found_.clear();
        changed();
    }
}

void Neighbors::advertise()
{
    if (!make_)
        return;
    Advertisement what{QString::fromLatin1(serviceType), serviceName_, 0, make_(Random::bytes(8))};
    if (!advertiser_) {
        listener_ = RefusingListener::open();
        if (!listener_) {
            log_.error("obok: nie da się ogłosić (%1)", errno);
            return;
        }
        advertiser_ = std::make_unique<Advertiser>(clock_, [this] {
            if (advertiser_ && advertiser_->state() == Advertiser::State::failed) {
                const QString problem = advertiser_->problem();
                later(self_, [problem](Neighbors& self) { self.failed("ogłoszenie", problem); });
            }
        });
    }
    what.port = listener_->port();
    try {
        advertiser_->publish(std::move(what));
    } catch (const DiscoveryError& error) {
        log_.error("obok: nie da się ogłosić (%1)", QString::fromUtf8(error.what()));
    }
}

void Neighbors::browse()
{
    browser_ = std::make_unique<Browser>(
        clock_, QString::fromLatin1(serviceType),
        [this](Browser::Change, const FoundService&) { later(self_, [](Neighbors& self) { self.update(); }); },
        [this] {
            if (browser_ && browser_->state() == Browser::State::failed) {
                const QString problem = browser_->problem();
                later(self_, [problem](Neighbors& self) { self.failed("szukanie", problem); });
            }
        });
}

void Neighbors::update()
{
    if (!browser_)
        return;
    std::map<QString, TxtRecord> seen; // by name, so new names are numbered in name order
    for (const FoundService& service : browser_->services())
        if (service.name != serviceName_)
            seen[service.name] = service.txt;
    std::vector<QString> names;
    for (const auto& [name, record] : seen)
        names.push_back(name);
    std::vector<TxtRecord> found;
    for (const QString& name : order_.place(names))
        found.push_back(seen.at(name));
    if (found == found_)
        return;
    found_ = std::move(found);
    changed();
}

void Neighbors::failed(const char* what, const QString& problem)
{
    log_.error("obok: %1 padło (%2)", QString::fromLatin1(what), problem);
    if (!make_ || restart_)
        return;
    restart_ = clock_.after(restartDelay, [weak = std::weak_ptr(self_)] {
        QTimer::singleShot(0, [weak] {
            const auto alive = weak.lock();
            if (!alive)
                return;
            Neighbors& self = **alive;
            self.restart_.reset();
            if (!self.make_)
                return;
            Maker make = self.make_;
            self.stop();
            self.start(std::move(make));
        });
    });
}

} // namespace plivok
