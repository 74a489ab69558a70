#pragma once

#include "platform/Power.h"

#include <QDBusConnection>
#include <QObject>

namespace plivok {

/// Sleep and wake from logind on the system bus. Without a system bus nothing ever arrives.
class LogindSleep final : public QObject, public SleepSignals {
    Q_OBJECT
public:
    explicit LogindSleep(QObject* parent = nullptr);

    void watch(std::function<void(bool sleeping)> changed) override;
    void delay(std::function<void(SleepDelay)> granted) override;

    [[nodiscard]] bool connected() const { return bus_.isConnected(); }

private slots:
    void prepareForSleep(bool start);

private:
    QDBusConnection bus_;
    std::function<void(bool)> changed_;
};

} // namespace plivok
