#pragma once

#include "base/Clock.h"
#include "capsules/MacLinka.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace plivok {

struct DeviceCard;
class MenuRequests;

/// The open request to a phone as the menu's hanging tag shows it, its ring kept moving on the clock,
/// and the owner's requests from the "Więcej" menu. Shows nothing until it has a keeper. Main thread.
class PhoneRequest : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the menu makes its request")

    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    /// The request's own id: a new request is a new tag.
    Q_PROPERTY(QString id READ id NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString phoneName READ phoneName NOTIFY changed)
    /// MacLinka's phase, as its number.
    Q_PROPERTY(int phase READ phase NOTIFY changed)
    Q_PROPERTY(bool cancellable READ cancellable NOTIFY changed)
    /// The share of the request's time still left, for the ring.
    Q_PROPERTY(double fraction READ fraction NOTIFY fractionChanged)

public:
    explicit PhoneRequest(Clock& clock, QObject* parent = nullptr);
    ~PhoneRequest() override;

    /// `keeper` outlives this, or is taken away first with nullptr.
    void setKeeper(MenuRequests* keeper);

    [[nodiscard]] bool shown() const;
    [[nodiscard]] QString id() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString phoneName() const;
    [[nodiscard]] int phase() const;
    [[nodiscard]] bool cancellable() const;
    [[nodiscard]] double fraction() const { return fraction_; }

    /// The phones the "Więcej" menu offers; none without a keeper.
    [[nodiscard]] std::vector<DeviceCard> phones() const;
    /// Asks the phone named by its key (as the menu's entries carry it) for the `AskWant` with that
    /// number; a phone no longer offered is not asked.
    Q_INVOKABLE void ask(const QString& phone, int want);
    /// The owner stops waiting.
    Q_INVOKABLE void cancel();

signals:
    void changed();
    void fractionChanged();

private:
    void follow();
    void measure();
    /// The open request's tag; null while none hangs.
    [[nodiscard]] const MacLinka::Tag* tag() const;

    Clock& clock_;
    MenuRequests* keeper_ = nullptr;
    Timer ticks_;
    double fraction_ = 0;
};

} // namespace plivok
