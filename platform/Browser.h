#pragma once

#include "base/Clock.h"
#include "platform/AvahiSession.h"
#include "platform/ServiceTable.h"

#include <avahi-client/lookup.h>

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <tuple>
#include <vector>

namespace plivok {

/// Browses one DNS-SD service type in the default domain through Avahi. Every service found keeps a
/// live resolver on each path it was seen on, so later changes of its TXT record, port or addresses
/// arrive too; the paths of one instance name are merged into one entry. When the daemon goes away every
/// entry is removed, and when it comes back browsing starts over by itself. Lives on one thread.
class Browser {
public:
    using Change = ServiceTable::Change;
    enum class State {
        browsing, ///< the daemon is browsing
        noDaemon, ///< no Avahi daemon (or no system bus); browsing starts once one appears
        failed,   ///< the daemon refused to browse; `problem()` says why
    };

    /// Throws DiscoveryError (badType) for a type such as "_name._tcp" that is not. `changed` hears of
    /// every entry that appears, changes or goes, and must not destroy the browser; `stateChanged` of
    /// every change of `state()`.
    Browser(Clock& clock, const QString& type, std::function<void(Change, const FoundService&)> changed,
            std::function<void()> stateChanged = {});
    ~Browser();
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    /// The services seen now, in byte order of their names.
    [[nodiscard]] std::vector<FoundService> services() const { return table_.services(); }
    [[nodiscard]] State state() const { return state_; }
    /// Avahi's words for the last failure, for the log.
    [[nodiscard]] const QString& problem() const { return problem_; }

private:
    using Key = std::tuple<QByteArray, int, int>; // name, interface, protocol

    static void onBrowse(AvahiServiceBrowser* browser, AvahiIfIndex interface, AvahiProtocol protocol,
                         AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
                         AvahiLookupResultFlags flags, void* self);
    static void onResolve(AvahiServiceResolver* resolver, AvahiIfIndex interface, AvahiProtocol protocol,
                          AvahiResolverEvent event, const char* name, const char* type, const char* domain,
                          const char* host, const AvahiAddress* address, uint16_t port, AvahiStringList* txt,
                          AvahiLookupResultFlags flags, void* self);
    void sessionChanged();
    void dropAll();
    void fail(int error);
    void set(State state);

    QByteArray type_;
    std::function<void()> stateChanged_;
    ServiceTable table_;
    State state_ = State::noDaemon;
    QString problem_;
    AvahiServiceBrowser* browser_ = nullptr;
    std::map<Key, AvahiServiceResolver*> resolvers_;
    AvahiSession session_;
};

} // namespace plivok
