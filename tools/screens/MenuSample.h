#pragma once

#include "app/menu/MenuDesktop.h"
#include "app/menu/MenuModel.h"
#include "app/menu/MenuRequests.h"
#include "app/menu/MenuStation.h"
#include "base/Clock.h"

#include <QObject>
#include <QVariantMap>

#include <memory>

namespace plivok::screens {

/// A menu filled from a scene's state instead of a running hub, for the screenshots:
/// {items, received, failure, incoming, devices, agents, pending, screen, receiving, name, tab, sessions
/// (the row states to show, in order: working, ready, inApp, failed, long), tools, shipments (the
/// Outbox has some)}, and the request to a phone as RequestSample reads it; the scene itself takes
/// `more`, `submenu`, `armed`, `tagPose`, `sessionMenu` and `canSend` (false dims the send button).
class MenuSample : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap state READ state WRITE setState)
    Q_PROPERTY(plivok::MenuModel* menu READ menu NOTIFY menuChanged)

public:
    explicit MenuSample(QObject* parent = nullptr);
    ~MenuSample() override;

    [[nodiscard]] QVariantMap state() const { return state_; }
    void setState(const QVariantMap& state);
    [[nodiscard]] MenuModel* menu() const { return model_.get(); }

    /// Makes the type known to QML as Plivok.Screens' MenuSample.
    static void registerType();

signals:
    void menuChanged();

private:
    QVariantMap state_;
    SystemClock clock_;
    ManualClock still_;
    std::unique_ptr<MenuStation> station_;
    std::unique_ptr<MenuDesktop> desktop_;
    std::unique_ptr<MenuRequests> requests_;
    std::unique_ptr<MenuModel> model_;
};

} // namespace plivok::screens
