#pragma once

#include "base/Clock.h"
#include "base/Task.h"
#include "capsules/CapsuleBreaks.h"
#include "capsules/CapsuleStore.h"
#include "kit/link/PlivResponse.h"
#include "kit/link/ReceivedItem.h"
#include "kit/model/CapsuleCommand.h"
#include "kit/model/CapsuleTerm.h"
#include "kit/parcels/ReceivedParcel.h"

#include <QObject>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace plivok {

class IdleTime;
class Power;
class ScreenLock;

/// Holds capsules until their time comes or until the owner is back at the computer, then hands them
/// to `onDue`. Watches screen lock, sleep and, only while a sit capsule waits, the idle time. Main
/// thread, except `keep(ReceivedItem, ...)`.
class MacCapsules final : public QObject {
    Q_OBJECT
public:
    /// Called once per landing capsule with its items in order. It must be done with the files when it
    /// returns: what it moved away has landed, and what it left is tried again later.
    using Landing = std::function<void(const CapsuleRecord&, std::vector<CapsuleStore::Item>)>;

    /// Where the desk's state comes from; each may be absent. `asleepSoFar` is the machine's total time
    /// suspended, by default Power::timeAsleep.
    struct Desk {
        ScreenLock* screen = nullptr;
        Power* power = nullptr;
        IdleTime* idle = nullptr;
        std::function<std::chrono::nanoseconds()> asleepSoFar;
    };

    /// How often the idle time is read while a sit capsule waits.
    static constexpr Duration idlePoll = std::chrono::seconds{15};
    /// The farthest an alarm lies ahead.
    static constexpr Duration alarmReach = std::chrono::seconds{900};
    /// How long items that could not be moved wait before the next try.
    static constexpr Duration retryDelay = std::chrono::seconds{60};
    /// Incomplete capsules older than this go at start.
    static constexpr double staleAge = 86'400;

    MacCapsules(std::filesystem::path folder, Clock& clock, Desk desk, QObject* parent = nullptr);
    ~MacCapsules() override;

    Landing onDue = [](const CapsuleRecord&, const std::vector<CapsuleStore::Item>&) {};

    /// Any thread. True when the store took the item's file.
    bool keep(const ReceivedItem& item, const CapsuleTerm& term);
    /// Stores every item of the parcel under its term, numbered by their place. Throws the store's error
    /// at the first item it cannot keep; those before it stay.
    void keep(const ReceivedParcel& parcel);
    /// The reply to the phone's capsule command.
    [[nodiscard]] PlivResponse answer(const std::optional<CapsuleCommand>& command);

    [[nodiscard]] const CapsuleStore& store() const { return store_; }
    [[nodiscard]] const CapsuleBreaks& breaks() const { return breaks_; }
    /// Whether the idle time is being read.
    [[nodiscard]] bool watchingIdle() const { return idleWatch_.running(); }
    /// Whether an alarm is set.
    [[nodiscard]] bool alarmSet() const { return alarm_.pending(); }

private:
    void noteScreenState();
    void goingToSleep();
    void wokeUp();
    void recheck();
    void land(UnixTime at);
    Task<void> watchIdle();
    [[nodiscard]] UnixTime now() const;
    [[nodiscard]] bool present() const { return !screenLocked_ && !asleep_; }
    [[nodiscard]] PlivResponse listReply() const;

    CapsuleStore store_;
    Clock& clock_;
    Desk desk_;
    CapsuleBreaks breaks_;
    bool screenLocked_ = false;
    bool asleep_ = false;
    std::chrono::nanoseconds asleepBase_{};
    /// Set after a landing that left items behind: no landing is tried again before it.
    std::optional<UnixTime> retryAt_;
    Timer alarm_;
    TaskRef idleWatch_;
    Scope scope_;
};

} // namespace plivok
