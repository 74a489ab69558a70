#pragma once

#include "base/Clock.h"
#include "base/Task.h"
#include "kit/link/LinkStream.h"
#include "kit/link/MacConnection.h"

#include <QByteArray>

#include <memory>

namespace plivok::test {

/// A phone's connection and the Mac's end of it, over a socket pair with the link's TLS, so that a test
/// can play the Mac byte by byte without a network.
struct MacPair {
    std::shared_ptr<MacConnection> phone;
    std::unique_ptr<LinkStream> mac;

    /// Both ends ready. `clock` drives the phone's deadlines.
    static MacPair make(Clock& clock);
    /// Everything the phone sent, up to its end of the stream or the failure of the connection.
    Task<QByteArray> readAll();
};

} // namespace plivok::test
