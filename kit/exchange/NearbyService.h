#pragma once

#include "base/Clock.h"
#include "base/Log.h"
#include "platform/Advertiser.h"
#include "platform/Browser.h"
#include "platform/FoundService.h"
#include "platform/TxtRecord.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace plivok {

class RefusingListener;

/// One DNS-SD service type in the room: advertised on a port that closes every connection, and browsed.
/// What the browser sees and what fails is reported from the event loop, never from inside Avahi's
/// calls, and nothing is reported once this object is gone. Main thread.
class NearbyService {
public:
    /// `seen` hears of every change of what is found; `failed` of a failed advertisement
    /// ("ogłoszenie") or browsing ("szukanie"), with Avahi's words.
    NearbyService(Clock& clock, QString type, std::function<void()> seen,
                  std::function<void(const char* what, const QString& problem)> failed);
    ~NearbyService();
    NearbyService(const NearbyService&) = delete;
    NearbyService& operator=(const NearbyService&) = delete;

    /// A fresh instance name, "plivok-" and eight hex digits, so that two computers in one room differ.
    [[nodiscard]] static QString freshName();

    /// Advertises under `name` with `txt`, in place of what was advertised before.
    void advertise(const QString& name, TxtRecord txt);
    void browse();
    [[nodiscard]] bool browsing() const { return bool(browser_); }
    [[nodiscard]] std::vector<FoundService> services() const;
    /// Withdraws the advertisement and stops browsing.
    void stop();

private:
    void later(std::function<void(NearbyService&)> call);

    Clock& clock_;
    QString type_;
    std::function<void()> seen_;
    std::function<void(const char*, const QString&)> failed_;
    std::unique_ptr<RefusingListener> listener_;
    std::unique_ptr<Advertiser> advertiser_;
    std::unique_ptr<Browser> browser_;
    Log log_{"obok"};
    std::shared_ptr<NearbyService*> self_;
};

} // namespace plivok
