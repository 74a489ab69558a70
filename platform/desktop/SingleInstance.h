#pragma once

#include <QObject>
#include <QStringList>

#include <chrono>
#include <filesystem>
#include <memory>

class QLocalServer;

namespace plivok {

/// One Plivok per user. The first start holds a lock in a private runtime folder for as long as it runs
/// and listens beside it; a later start hands its links to it and leaves. The lock goes with the
/// process, however it ends, and no child inherits it.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    /// `folder` is made private (0700) if it is not already.
    explicit SingleInstance(std::filesystem::path folder, QObject* parent = nullptr);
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
    };
    /// For a start that could not claim: gives `links` (possibly none) to the running copy and waits for
    /// its answer. It blocks, which suits a process that leaves straight afterwards.
    [[nodiscard]] HandOver handOver(const QStringList& links,
                                    std::chrono::milliseconds limit = std::chrono::seconds{5}) const;

signals:
    /// Another start of Plivok happened, with the links it was opened with, in their order.
    void started(const QStringList& links);

private:
    void accept();
    [[nodiscard]] std::filesystem::path socketPath() const;
    [[nodiscard]] bool lockHeldElsewhere() const;

    std::filesystem::path folder_;
    int lock_ = -1;
    QLocalServer* server_ = nullptr;
};

} // namespace plivok
