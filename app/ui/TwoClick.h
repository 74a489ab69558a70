#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>

namespace plivok {

class Clock;
class Timer;

/// A choice that is hard to undo, confirmed by a second click on the same button within 5 seconds.
/// The first click arms; the second disarms and runs the choice (`confirmed`); the cancel circle and
/// the time-out disarm. The wait counts through sleep, and a row that goes off screen stops its wait
/// and starts a fresh one when it shows again still armed. Main thread only.
class TwoClick : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool armed READ armed NOTIFY armedChanged)
    /// False while the row is off screen.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)

public:
    static constexpr std::chrono::seconds timeout{5};

    /// Waits on the clock of the QML engine that creates it.
    explicit TwoClick(QObject* parent = nullptr);
    explicit TwoClick(Clock& clock, QObject* parent = nullptr);
    ~TwoClick() override;

    [[nodiscard]] bool armed() const { return armed_; }
    [[nodiscard]] bool shown() const { return shown_; }
    void setShown(bool shown);

    /// A click on the arming button. True when this click confirms, after `confirmed` was emitted.
    Q_INVOKABLE bool click();
    /// A click on the cancel circle.
    Q_INVOKABLE void cancel();

signals:
    void armedChanged();
    void shownChanged();
    void confirmed();

private:
    void setArmed(bool armed);
    void restartWait();
    Clock& clock();

    Clock* clock_ = nullptr;
    bool armed_ = false;
    bool shown_ = true;
    std::unique_ptr<Timer> wait_;
};

} // namespace plivok
