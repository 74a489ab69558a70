#pragma once

#include "base/Clock.h"
#include "kit/link/Uplink.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <vector>

namespace plivok {

/// The command line of the stand-in phone.
struct PhoneOptions {
    /// One thing to throw, in the order given.
    struct Throw {
        enum class Kind { file, photo, text };
        Kind kind;
        QString value; ///< a path, or the text itself
    };

    /// Where the pairing link is read from; standard input when unset or "-". Never the command line,
    /// since the link holds the key.
    std::optional<QString> linkFile;
    /// Dial this instead of finding the Mac by DNS-SD.
    std::optional<Uplink::Endpoint> address;
    Duration findTimeout = std::chrono::seconds{10};
    std::vector<Throw> throws;
    /// Tell the throw's lot and its states as JSON lines on standard output.
    bool lots = false;
    bool help = false;

    /// Throws std::invalid_argument with words for the user.
    [[nodiscard]] static PhoneOptions parse(const QStringList& arguments);
    /// "HOST:PORT" with a numeric address, "[IPv6]:PORT" too.
    [[nodiscard]] static std::optional<Uplink::Endpoint> endpoint(const QString& text);
    [[nodiscard]] static QString usage();
};

} // namespace plivok
