#pragma once

#include "platform/FoundService.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace plivok {

/// Merges what browsing reports, one report per interface and address family a service was seen on,
/// into one entry per instance name. Host, port and TXT record are those of the newest resolution of
/// any of its paths; the addresses are those of all of them. Bounded, since anyone on the network can
/// announce services.
class ServiceTable {
public:
    enum class Change { added, changed, removed };
    using Listener = std::function<void(Change, const FoundService&)>;

    /// One way a service reaches this machine: an interface and an address family.
    struct Path {
        int interfaceIndex = 0;
        int protocol = 0;
        friend auto operator<=>(const Path&, const Path&) = default;
    };
    struct Resolution {
        QString host;
        ServiceAddress address;
        quint16 port = 0;
        TxtRecord txt;
    };

    static constexpr std::size_t maxServices = 256;
    static constexpr std::size_t maxPaths = 16;

    /// `listener` hears of every entry that appears, changes or goes; it must not destroy the table.
    explicit ServiceTable(Listener listener);

    /// A path to `name` was announced. False when the table has no room for it; nothing of it is kept then.
    bool seen(const QByteArray& name, Path path);
    /// A path was resolved, for the first time or again.
    void resolved(const QByteArray& name, Path path, Resolution resolution);
    /// A path can no longer be resolved, though it is still announced.
    void unresolved(const QByteArray& name, Path path);
    /// A path is no longer announced.
    void lost(const QByteArray& name, Path path);
    /// Everything is gone, as when the daemon goes away.
    void clear();

    /// The entries with at least one resolved path, in byte order of their names.
    [[nodiscard]] std::vector<FoundService> services() const;

private:
    struct Known {
        std::optional<Resolution> resolution;
        std::uint64_t when = 0;
    };
    struct Entry {
        std::map<Path, Known> paths;
        std::optional<FoundService> shown;
    };

    void update(const QByteArray& name);

    Listener listener_;
    std::map<QByteArray, Entry> entries_;
    std::uint64_t clock_ = 0;
};

} // namespace plivok
