#pragma once

#include <QObject>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace plivok {

/// A granted delay of the machine's sleep: sleep waits until this goes (or until the system's own
/// limit, a few seconds).
class SleepDelay {
public:
    SleepDelay() = default;
    explicit SleepDelay(int fd) : fd_(fd) {}
    SleepDelay(SleepDelay&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    SleepDelay& operator=(SleepDelay&& other) noexcept;
    ~SleepDelay();
    [[nodiscard]] bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

/// Where word of sleep and wake comes from: logind on a real system, a fake in tests. Callbacks come on
/// the thread that made it.
class SleepSignals {
public:
    virtual ~SleepSignals() = default;
    /// `changed(true)` when the machine is about to sleep, `changed(false)` when it has woken. Without a
    /// delay held, both may come only after waking, one right after the other.
    virtual void watch(std::function<void(bool sleeping)> changed) = 0;
    /// Asks for a delay of the next sleep; `granted` gets it, or is never called when there is none.
    virtual void delay(std::function<void(SleepDelay)> granted) = 0;
};

/// Tells the application that the machine goes to sleep and wakes, on the thread that made it. Each
/// sleep gives one goingToSleep and then one wokeUp. While a delay is held, goingToSleep runs its
/// receivers before the machine sleeps; the delay is let go as soon as they return.
class Power : public QObject {
    Q_OBJECT
public:
    explicit Power(std::unique_ptr<SleepSignals> source, QObject* parent = nullptr);
    ~Power() override;

    [[nodiscard]] bool asleep() const { return asleep_; }
    /// Whether the next sleep waits for goingToSleep.
    [[nodiscard]] bool delaying() const { return delay_.held(); }

    /// How long the machine has been suspended since it booted. The growth between two readings is the
    /// time asleep between them, also when word of the sleep came late.
    [[nodiscard]] static std::chrono::nanoseconds timeAsleep();

    /// Whether the machine runs on a battery of its own (a mouse's or a keyboard's does not count).
    [[nodiscard]] static bool hasInternalBattery(const std::filesystem::path& sources = "/sys/class/power_supply");

signals:
    void goingToSleep();
    void wokeUp();

private:
    void changed(bool sleeping);
    void askForDelay();

    std::unique_ptr<SleepSignals> source_;
    SleepDelay delay_;
    bool asleep_ = false;
    bool asking_ = false;
    std::shared_ptr<Power*> self_ = std::make_shared<Power*>(this);
};

} // namespace plivok
