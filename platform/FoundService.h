#pragma once

#include "platform/TxtRecord.h"

#include <QString>

#include <tuple>
#include <vector>

namespace plivok {

/// One address at which a service was seen.
struct ServiceAddress {
    QString address;        ///< as "192.0.2.7" or "fe80::1"
    int interfaceIndex = 0; ///< where it was seen; a link-local address needs it

    friend bool operator==(const ServiceAddress&, const ServiceAddress&) = default;
    friend bool operator<(const ServiceAddress& a, const ServiceAddress& b)
    {
        return std::tie(a.address, a.interfaceIndex) < std::tie(b.address, b.interfaceIndex);
    }
};

/// A service that browsing found, one entry however many interfaces and address families it was seen
/// on. Everything in it comes from whoever is on the network: show the name only as plain text.
struct FoundService {
    QString name; ///< the instance name, decoded from UTF-8
    QString host; ///< the host name it points at
    quint16 port = 0;
    std::vector<ServiceAddress> addresses; ///< in order, no repeats
    TxtRecord txt;

    friend bool operator==(const FoundService&, const FoundService&) = default;
};

} // namespace plivok
