#pragma once

#include "base/Clock.h"
#include "base/Listeners.h"
#include "base/Log.h"
#include "kit/exchange/FirstSeenOrder.h"
#include "kit/exchange/NearbyService.h"
#include "platform/TxtRecord.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace plivok {

/// Presence in the room: advertises a record that a maker writes from a fresh nonce, under a name and
/// a record renewed every ten minutes, and lists the records of the neighbours in the order they were
/// first seen. What the records say is the maker's and the reader's business. A failure restarts
/// everything two seconds later. Main thread.
class Neighbors {
public:
    using Maker = std::function<TxtRecord(const QByteArray& nonce)>;
    static constexpr auto serviceType = "_plivobok._tcp";
    static constexpr Duration rotation = std::chrono::seconds{600};
    static constexpr Duration restartDelay = std::chrono::seconds{2};

    explicit Neighbors(Clock& clock);
    ~Neighbors();
    Neighbors(const Neighbors&) = delete;
    Neighbors& operator=(const Neighbors&) = delete;

    /// Heard after every real change of `found`.
    Listeners<> changed;

    [[nodiscard]] const std::vector<TxtRecord>& found() const { return found_; }
    [[nodiscard]] bool isRunning() const { return bool(make_); }
    [[nodiscard]] const QString& serviceName() const { return serviceName_; }

    /// Starts with `make`, or replaces the maker and advertises again at once; nothing stops.
    void start(std::optional<Maker> make);
    /// Stops advertising and browsing; the maker stays.
    void stop();

private:
    void advertise();
    void update();
    void failed(const char* what, const QString& problem);

    Clock& clock_;
    QString serviceName_;
    std::vector<TxtRecord> found_;
    Maker make_;
    NearbyService service_;
    std::optional<Timer> rotation_;
    std::optional<Timer> restart_;
    FirstSeenOrder<QString> order_;
    Log log_{"obok"};
    std::shared_ptr<Neighbors*> self_;
};

} // namespace plivok
