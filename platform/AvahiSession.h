#pragma once

#include "base/Clock.h"
#include "platform/QtAvahiPoll.h"

#include <avahi-client/client.h>

#include <QObject>
#include <QString>

#include <functional>

namespace plivok {

/// One connection to the Avahi daemon that survives the daemon: while it is away the session waits for
/// it, and when it goes away or restarts the session connects afresh. Whatever its owner made with the
/// old client is gone by then; the owner hears of every change and makes its objects again once the
/// session runs. The log tells of an outage once when it begins and once when it ends.
class AvahiSession {
public:
    enum class Status {
        connecting, ///< no daemon yet; the session waits for one
        running,    ///< the daemon serves; browse and publish now
        hostBusy,   ///< the daemon is (re)registering the host name; publish once it runs again
        noBus,      ///< no system bus: nothing can reach a daemon; tried again now and then
    };

    /// Calls `changed` after every change of status; `start` makes the first connection.
    AvahiSession(Clock& clock, std::function<void()> changed);
    ~AvahiSession();
    AvahiSession(const AvahiSession&) = delete;
    AvahiSession& operator=(const AvahiSession&) = delete;

    void start();

    [[nodiscard]] Status status() const { return status_; }
    /// The client of the current connection; null unless `status` is running or hostBusy.
    [[nodiscard]] AvahiClient* client() const;
    /// Avahi's own words for what went wrong last, for the log.
    [[nodiscard]] const QString& problem() const { return problem_; }

private:
    static void onClient(AvahiClient* client, AvahiClientState state, void* self);
    void connectNow();
    void drop();
    void set(Status status);

    Clock& clock_;
    std::function<void()> changed_;
    QtAvahiPoll poll_;
    AvahiClient* client_ = nullptr;
    Status status_ = Status::connecting;
    QString problem_;
    /// The daemon has been out of reach since the last time it ran, or since the start.
    bool away_ = false;
    Timer retry_;
    QObject context_;
};

} // namespace plivok
