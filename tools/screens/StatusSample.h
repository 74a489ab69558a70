#pragma once

#include "app/statusbar/IconDripStage.h"
#include "app/statusbar/StatusIcon.h"
#include "base/Clock.h"

#include <QObject>
#include <QQuickPaintedItem>
#include <QTimer>
#include <QVariantMap>

namespace plivok::screens {

/// An arrival panel's stage filled from a scene's state and brought to rest, for the screenshots:
/// {notice, kind, name, text, outside, listed, count, sender, copied, agent, picture, folder,
/// fraction, toward}.
class StatusSample : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap state READ state WRITE setState)
    Q_PROPERTY(plivok::IconDripStage* stage READ stage CONSTANT)

public:
    explicit StatusSample(QObject* parent = nullptr);

    [[nodiscard]] QVariantMap state() const { return state_; }
    void setState(const QVariantMap& state);
    [[nodiscard]] IconDripStage* stage() const { return stage_; }

    /// Makes the scenes' types known to QML as Plivok.Screens' StatusSample and TrayIconPicture.
    static void registerType();

private:
    QVariantMap state_;
    ManualClock clock_;
    IconDripStage* stage_;
    QTimer rest_;
};

/// The tray icon in one of its looks, drawn as the tray shows it, in `ink`.
class TrayIconPicture : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QString look READ look WRITE setLook NOTIFY changed)
    Q_PROPERTY(double fraction MEMBER fraction_ NOTIFY changed)
    Q_PROPERTY(QColor ink MEMBER ink_ NOTIFY changed)
    /// What a screen reader says of the icon in this look.
    Q_PROPERTY(QString description READ description NOTIFY changed)

public:
    explicit TrayIconPicture(QQuickItem* parent = nullptr);

    [[nodiscard]] QString look() const { return look_; }
    void setLook(const QString& look);
    [[nodiscard]] QString description() const;
    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    [[nodiscard]] IconState state() const;

    QString look_ = QStringLiteral("idle");
    double fraction_ = 0;
    QColor ink_ = Qt::white;
};

} // namespace plivok::screens
