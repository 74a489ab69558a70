#pragma once

#include "base/Clock.h"
#include "base/Task.h"
#include "kit/link/DeviceKey.h"
#include "kit/link/PlivRequest.h"
#include "kit/link/PlivResponse.h"
#include "kit/link/ReceiveProgress.h"
#include "kit/link/ReceiveTracker.h"
#include "kit/link/ReceivedItem.h"
#include "kit/link/TransferStats.h"
#include "kit/model/CapsuleTerm.h"
#include "platform/TxtRecord.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace plivok {

class ListenerCore;
class ListenerThread;

/// The Mac's end of the local link: one listening socket on both address families behind TLS 1.2 with
/// one pre-shared key per paired phone, advertised over DNS-SD, serving every connection in a session of
/// its own. The listener, its sessions, and every callback run on the listener's own thread, never on
/// the thread that made it; received bodies are written there, into the staging folder, and leave it only
/// through `onReceive` or `onCapsule`. Sessions are independent: one that waits, for the phone or for a
/// callback, holds up no other, so nothing may block that thread.
class PlivListener {
public:
    using FreeSpace = std::function<std::optional<std::int64_t>(const std::filesystem::path&)>;
    /// Takes a finished text, file or held item; gives where the file went, if it moved. The session
    /// waits for it, and only then acknowledges the item; an error refuses it. Starts on the listener's
    /// thread: what takes time (a copy to another disk, the main thread's say) it awaits elsewhere.
    using OnReceive = std::function<Task<std::optional<std::filesystem::path>>(ReceivedItem)>;
    /// Answers a request, with the attachments taken since the previous request and the identity of the
    /// key its connection was opened with. Never fails: a refusal is a reply with `error`. Runs on the
    /// listener's thread and may take as long as it likes.
    using OnRequest = std::function<Task<PlivResponse>(PlivRequest, std::vector<std::filesystem::path>, QByteArray)>;
    using OnStats = std::function<void(TransferStats)>;
    using OnTransfer = std::function<void(ReceiveEvent)>;
    /// Takes a held item released with a capsule term; true when it kept it.
    using OnCapsule = std::function<bool(ReceivedItem, CapsuleTerm)>;

    struct Setup {
        std::vector<DeviceKey> devices;
        std::filesystem::path staging;
        /// Accept only connections over the loopback interface.
        bool loopbackOnly = false;
        /// Free bytes for the staging folder; unset: the volume's own figure.
        FreeSpace freeSpace;
        OnReceive onReceive;
        Duration stallTimeout = std::chrono::seconds{60};
        /// Handshakes in progress at once, in all and from one address. A host that connects and says
        /// nothing holds a descriptor for readinessTimeout; past these a new connection is closed at
        /// once, so a flood from one host neither exhausts the process nor keeps a paired phone out.
        std::size_t maxHandshakes = 64;
        std::size_t maxHandshakesPerAddress = 8;
        Duration holdTimeout = std::chrono::seconds{180};
        OnRequest onRequest;
        OnStats onStats;
        OnTransfer onTransfer;
        OnCapsule onCapsule;

        /// The form for a single first-generation key: no statistics, no capsules.
        [[nodiscard]] static Setup legacy(QByteArray key, std::filesystem::path staging, OnReceive onReceive);
    };

    /// Free space that must stay free after a body has landed.
    static constexpr std::uint64_t reserve = 100'000'000;
    static constexpr qsizetype largestRead = 1'048'576;
    static constexpr Duration readinessTimeout = std::chrono::seconds{10};

    /// An item that would leave less than `reserve` free.
    struct NoSpace : std::exception {
        explicit NoSpace(ReceiveShortfall shortfall) : shortfall(shortfall) {}
        ReceiveShortfall shortfall;
        [[nodiscard]] const char* what() const noexcept override { return "no space"; }
    };

    /// `clock` is used from the listener's thread alone. Touches neither the disk nor the network.
    PlivListener(Setup setup, Clock& clock);
    /// Stops, cuts every session and waits for the listener's thread to end: once finished(), a wait for
    /// nothing.
    ~PlivListener();
    PlivListener(const PlivListener&) = delete;
    PlivListener& operator=(const PlivListener&) = delete;

    /// Creates the staging folder, listens on a port of the system's choosing and gives it. With a
    /// service name the port is advertised with `txt`, or with the id of the first key when no record is
    /// given. `onAdvertised` hears whether the advertisement is on the network, `onFailure` of a failure
    /// after the port was given; both on the listener's thread. Throws PlivError (`cancelled` once
    /// stopped, `connectionFailed` when the port cannot be opened), the file system's error, or
    /// DiscoveryError. Called once.
    Task<std::uint16_t> start(std::optional<QString> serviceName = {}, std::optional<TxtRecord> txt = {},
                              std::function<void(bool)> onAdvertised = {}, std::function<void(QString)> onFailure = {});
    /// For good. With `closeConnections` every running session is cut as well, at once where it waits
    /// for its phone, once it has acknowledged the item it is handing over otherwise; without, they
    /// finish. Either way the listener then winds down on its own thread. Any thread, any time.
    void stop(bool closeConnections);

    /// Connections whose session is running, also while a stopped listener's sessions end.
    [[nodiscard]] std::size_t openConnections() const;
    /// Stopped, with every session ended and the listener's thread done.
    [[nodiscard]] bool finished() const;

    /// Refuses the tracker's current item, or what is left of its whole batch, when it would leave less
    /// than `reserve` of `free`. Unknown free space passes.
    static void checkSpace(const ReceiveTracker& tracker, ItemKind kind, std::optional<std::int64_t> free);
    /// Free bytes of the volume that holds the nearest existing folder above `folder`.
    [[nodiscard]] static std::optional<std::int64_t> availableBytes(const std::filesystem::path& folder);

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<ListenerThread> thread_;
    /// Lives and dies on the listener's thread, and is reached only through it.
    ListenerCore* core_ = nullptr;
    std::filesystem::path staging_;
};

} // namespace plivok
