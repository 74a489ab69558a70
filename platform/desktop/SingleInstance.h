#pragma once

#include <QObject>
#include <QStringList>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

class QLocalServer;

namespace plivok {

/// One Plivok per user. The first start holds a lock in a private runtime folder for as long as it runs
/// and listens beside it; a later start hands its links to it and leaves. The lock goes with the
/// process, however it ends, and no child inherits it.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    /// `folder` is made private (0700) if it is not already. `name` names the lock and the socket beside
    /// it, so that starts of another kind, such as installers, keep to one of their own.
    explicit SingleInstance(std::filesystem::path folder, QObject* parent = nullptr, std::string name = "plivok");

    /// The name under which installing starts take turns: one installer at a time, beside a running copy.
    static constexpr const char* installers = "plivok-instalator";
    /// What one hand-over may carry at most; a larger one is refused as a whole.
    static constexpr qsizetype mostLinks = 256;
    static constexpr qint64 largestMessage = 1 << 20;
    ~SingleInstance() override;

    /// `$XDG_RUNTIME_DIR/Plivok`, or `fallback` where there is no runtime folder.
    [[nodiscard]] static std::filesystem::path runtimeFolder(const std::filesystem::path& fallback);

    /// Takes the lock without waiting. False when another process holds it. Call it before anything
    /// that a second copy must not disturb is touched.
    [[nodiscard]] bool claim();
    [[nodiscard]] bool claimed() const;
    /// Takes the hand-overs of later starts from now on; does nothing without the lock. Until it is
    /// called this copy does not count as answering, so call it once the copy has finished starting:
    /// a later start waits for it meanwhile.
    void listen();
    /// Whether another process holds the lock and takes connections beside it: a copy that has
    /// finished starting. Nothing is handed to it.
    [[nodiscard]] bool answering() const;
    /// Stops listening and lets go of the lock, so that a new copy can take over before this one ends.
    void release();

    enum class HandOver {
        delivered,   ///< the running copy has the links
        noneRunning, ///< nobody holds the lock any more: this start may claim it itself
        noAnswer,    ///< the lock is held, but its holder did not take the links in time
        refused,     ///< the running copy answered that the links pass what one hand-over may carry
    };
    /// For a start that could not claim: gives `links` (possibly none) to the running copy and waits for
    /// its answer. It blocks, which suits a process that leaves straight afterwards.
    [[nodiscard]] HandOver handOver(const QStringList& links,
                                    std::chrono::milliseconds limit = std::chrono::seconds{5}) const;

    enum class Start {
        first,      ///< this start holds the lock
        handedOver, ///< the running copy has the links: this start leaves
        refused,    ///< the running copy refused the links as too many or too large
        noAnswer,   ///< the lock is held, but its holder does not take hand-overs
    };
    /// Claims the lock, or else hands `links` over to the copy that holds it, trying again should that
    /// copy end meanwhile.
    [[nodiscard]] Start claimOrHandOver(const QStringList& links);

signals:
    /// Another start of Plivok happened, with the links it was opened with, in their order.
    void started(const QStringList& links);

private:
    void accept();
    [[nodiscard]] std::filesystem::path socketPath() const;
    [[nodiscard]] bool lockHeldElsewhere() const;
    [[nodiscard]] std::filesystem::path lockPath() const;

    std::filesystem::path folder_;
    std::string name_;
    int lock_ = -1;
    QLocalServer* server_ = nullptr;
};

} // namespace plivok
