#pragma once

#include "app/hub/StationPorts.h"
#include "capsules/AskPost.h"
#include "capsules/MacCapsules.h"
#include "capsules/MacLinka.h"
#include "platform/DesktopIdleTime.h"
#include "platform/DesktopScreenLock.h"
#include "platform/Power.h"

#include <filesystem>
#include <memory>

namespace plivok {

class Clock;
class Postbox;
class Station;

/// The capsule keeper and the request keeper of a running copy, on the desk's real lock, sleep and idle
/// time, plugged into the Station and the Postbox. Made after both, before the Station starts, since its
/// listener takes the keeper as it starts; gone after the Station, whose listener thread may still hand
/// it items until then, and before the Postbox.
class StationCapsules {
public:
    struct Parts {
        Station& station;
        Postbox& postbox;
        Clock& clock;
        /// Holds the capsules folder.
        std::filesystem::path support;
        /// Holds the request files while they are sent.
        std::filesystem::path scratch;
    };

    explicit StationCapsules(Parts parts);
    ~StationCapsules();
    StationCapsules(const StationCapsules&) = delete;
    StationCapsules& operator=(const StationCapsules&) = delete;

    [[nodiscard]] MacCapsules& keeper() { return keeper_; }
    /// The open request to a phone, for the menu's tag.
    [[nodiscard]] MacLinka& linka() { return linka_; }

private:
    class Keeper;
    class Requests;
    class Post;

    Station& station_;
    DesktopScreenLock lock_;
    DesktopIdleTime idle_;
    Power power_;
    MacCapsules keeper_;
    std::unique_ptr<Post> post_;
    MacLinka linka_;
    std::unique_ptr<Keeper> keeperPort_;
    std::unique_ptr<Requests> requests_;
};

} // namespace plivok
