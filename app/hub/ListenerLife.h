#pragma once

#include "app/hub/MacInvite.h"
#include "app/hub/PairedDevice.h"
#include "base/Clock.h"
#include "base/Task.h"
#include "kit/link/PlivListener.h"
#include "platform/TxtRecord.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace plivok {

/// The local listener's life, behind the Station: the current listener and those it replaced until their
/// sessions have ended, each start with the keys of the paired devices and this computer's record, and
/// the restarts after a failure with their growing waits. A replaced listener winds down on its own
/// thread; the main thread lets go of it only once that is done, so it never waits for one. Main thread.
class ListenerLife {
public:
    enum class Status { starting, listening, failed };

    struct Parts {
        /// Main-thread time: the restart waits.
        Clock& clock;
        /// Time for the listeners' own thread.
        Clock& linkClock;
        /// Advertise the listener on the local network.
        bool advertise = true;
    };

    explicit ListenerLife(Parts parts);
    ~ListenerLife();
    ListenerLife(const ListenerLife&) = delete;
    ListenerLife& operator=(const ListenerLife&) = delete;

    /// Waits before each next start after a failure, the last one repeating.
    static constexpr std::array<std::chrono::seconds, 4> restartWaits = {
        std::chrono::seconds{2}, std::chrono::seconds{5}, std::chrono::seconds{15}, std::chrono::seconds{30}};

    /// Puts the current listener aside, its connections closed unless `keepConnections`, and begins a
    /// new start: `starting`, a pending restart cancelled. Gives the start's generation.
    std::uint64_t begin(bool keepConnections);
    /// Makes and starts the listener of that start, unless a newer one began since.
    void listen(std::uint64_t generation, PlivListener::Setup setup, QString name, TxtRecord txt);
    /// That start could not be made (its keys could not be read): `failed`, and a restart after the wait.
    void failed(std::uint64_t generation);
    /// Closes every connection, also those that the listeners put aside still keep.
    void cutEverything();
    [[nodiscard]] bool isCurrent(std::uint64_t generation) const { return generation == generation_; }

    [[nodiscard]] Status status() const { return status_; }
    [[nodiscard]] const QString& statusText() const { return statusText_; }
    [[nodiscard]] bool isAdvertised() const { return advertised_; }
    [[nodiscard]] std::optional<std::uint16_t> port() const { return port_; }
    /// Connections open on the current listener and on those it replaced.
    [[nodiscard]] std::size_t openConnections() const;

    /// The listener's keys: one per device whose key is known, the legacy device's as a first-generation
    /// key, and the invitation's last.
    [[nodiscard]] static std::vector<DeviceKey> keys(const std::vector<PairedDevice>& devices,
                                                     const std::map<QString, QByteArray>& known,
                                                     const std::optional<MacInvite>& invite);
    /// This computer's record on the local network; its id is that of the legacy device's key (of no key
    /// when there is none).
    [[nodiscard]] static TxtRecord record(const QByteArray& legacyKey, const QString& macID, bool hasBattery);

    /// After a change of the state the owner sees.
    std::function<void()> changed;
    /// A restart after a failure is due: the owner starts again, without keeping connections.
    std::function<void()> restartDue;

private:
    struct Listening {
        std::unique_ptr<PlivListener> listener;
        std::uint64_t generation = 0;
    };

    void retire(Listening old, bool closeConnections);
    void reapRetired();
    void scheduleRestart(std::uint64_t generation);
    void setStatus(Status status, QString text = {});
    Task<void> run(PlivListener* listener, std::uint64_t generation, std::optional<QString> name, TxtRecord txt);

    Clock& clock_;
    Clock& linkClock_;
    bool advertise_;
    Status status_ = Status::starting;
    QString statusText_;
    bool advertised_ = false;
    std::optional<std::uint16_t> port_;
    Listening current_;
    std::vector<Listening> retired_;
    std::uint64_t generation_ = 0;
    int restartAttempt_ = 0;
    TaskRef restartTask_;
    Timer reaper_;
    /// What the listeners' reports hold: empty once this is gone.
    std::shared_ptr<ListenerLife*> self_;
    Scope scope_;
};

} // namespace plivok
