#pragma once

#include "base/Clock.h"
#include "platform/AvahiSession.h"
#include "platform/TxtRecord.h"

#include <avahi-client/publish.h>

#include <QString>

#include <functional>
#include <optional>

namespace plivok {

/// What to put on the local network: one instance of a DNS-SD service, on every interface and both
/// address families, in the default domain.
struct Advertisement {
    QString type; ///< such as "_vesmarick._tcp"
    QString name; ///< the instance name wanted; the network may make it take another
    quint16 port = 0;
    TxtRecord txt;

    friend bool operator==(const Advertisement&, const Advertisement&) = default;
};

/// Keeps one service advertised through Avahi for as long as it is asked to. A name taken by another
/// machine gives way to Avahi's next alternative ("Name #2"); when the daemon restarts, the service is
/// registered again as soon as it is back. Without a daemon nothing fails: the advertisement waits, and
/// `explain` says to the owner why nobody can find this machine meanwhile. Lives on one thread.
class Advertiser {
public:
    enum class State {
        idle,        ///< nothing is asked to be advertised
        registering, ///< handed to the daemon, not yet confirmed on the network
        registered,  ///< on the network under `name()`
        noDaemon,    ///< no Avahi daemon (or no system bus); registered once one appears
        failed,      ///< the daemon refused it; `problem()` says why
    };

    /// Calls `changed` after every change of `state()` or `name()`.
    explicit Advertiser(Clock& clock, std::function<void()> changed = {});
    ~Advertiser();
    Advertiser(const Advertiser&) = delete;
    Advertiser& operator=(const Advertiser&) = delete;

    /// Advertises `what` in place of whatever was advertised before. When only the TXT record differs,
    /// the record is updated in place and the registration stays; after a failure it is tried afresh. Throws
    /// DiscoveryError for a type, a name or a record that DNS-SD cannot carry; a name longer than a DNS label is
    /// shortened.
    void publish(Advertisement what);
    /// Changes the advertised TXT record without registering the service again. Throws DiscoveryError.
    void setTxt(TxtRecord txt);
    /// Takes the service off the network.
    void withdraw();

    [[nodiscard]] State state() const { return state_; }
    /// The instance name in use, after any collision; empty while idle.
    [[nodiscard]] QString name() const;
    /// Avahi's words for the last failure, for the log.
    [[nodiscard]] const QString& problem() const { return problem_; }

    /// What to tell the owner about this state; empty when there is nothing to tell.
    [[nodiscard]] static QString explain(State state);

private:
    static void onGroup(AvahiEntryGroup* group, AvahiEntryGroupState state, void* self);
    void sessionChanged();
    void registerNow();
    void takeAlternativeName();
    void dropGroup();
    void fail(int error);
    void set(State state);

    std::function<void()> changed_;
    std::optional<Advertisement> wanted_;
    QByteArray nameInUse_;
    State state_ = State::idle;
    QString problem_;
    AvahiEntryGroup* group_ = nullptr;
    AvahiSession session_;
};

} // namespace plivok
