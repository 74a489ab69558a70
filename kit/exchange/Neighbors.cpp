/*
 * Keeps one presence service running and turns what it finds into a stable list of records.
 * Reports from the service lead to update, which rebuilds the list and notifies listeners, or to
 * failed, which plans a restart. The maker is the switch for all of this: while it is set, the
 * rotation timer renews name and record, and a planned restart may go ahead. Timers hold a weak
 * handle to the object, which the destructor drops before it stops anything.
 */
#include "kit/exchange/Neighbors.h"

#include "base/Random.h"

#include <QTimer>

#include <map>

namespace plivok {

Neighbors::Neighbors(Clock& clock)
    : clock_(clock),
      serviceName_(NearbyService::freshName()),
      service_(
          clock, QString::fromLatin1(serviceType), [this] { update(); },
          [this](const char* what, const QString& problem) { failed(what, problem); }),
      self_(std::make_shared<Neighbors*>(this))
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
        // Cleared separately, since stop leaves the maker in place and isRunning reads it.
        make_ = {};
        stop();
        return;
    }
    make_ = std::move(*make);
    advertise();
    if (!service_.browsing())
        service_.browse();
    if (!rotation_) {
        rotation_ = clock_.every(rotation, [weak = std::weak_ptr(self_)] {
            const auto alive = weak.lock();
            if (!alive || !(*alive)->make_)
                return;
            (*alive)->serviceName_ = NearbyService::freshName();
            (*alive)->advertise();
        });
    }
}

void Neighbors::stop()
{
    rotation_.reset();
    restart_.reset();
    service_.stop();
    order_.clear();
    if (!found_.empty()) {
        found_.clear();
        changed();
    }
}

void Neighbors::advertise()
{
    if (make_)
        service_.advertise(serviceName_, make_(Random::bytes(8)));
}

void Neighbors::update()
{
    // A report queued earlier can arrive after stop and must not touch the emptied list.
    if (!service_.browsing())
        return;
    std::map<QString, TxtRecord> seen; // by name, so new names are numbered in name order
    for (const FoundService& service : service_.services())
        if (service.name != serviceName_)
            seen[service.name] = service.txt;
    std::vector<QString> names;
    names.reserve(seen.size());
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
    log_.error("obok: %1 padło (%2)", QString::fromUtf8(what), problem);
    // Further failures during the wait are covered by the restart already planned.
    if (!make_ || restart_)
        return;
    restart_ = clock_.after(restartDelay, [weak = std::weak_ptr(self_)] {
        // Resetting restart_ destroys the timer, so it is put off to the next turn of the event
        // loop instead of happening inside the timer's own callback.
        QTimer::singleShot(0, [weak] {
            const auto alive = weak.lock();
            if (!alive)
                return;
            Neighbors& self = **alive;
            self.restart_.reset();
            if (!self.make_)
                return;
            // start assigns to make_, so it is given a copy and not the member itself.
            Maker make = self.make_;
            self.stop();
            self.start(std::move(make));
        });
    });
}

} // namespace plivok
