#pragma once

#include "app/menu/SendPanel.h"

#include <QObject>
#include <QVariantMap>

#include <memory>

namespace plivok::screens {

/// A send screen filled from a scene's state instead of a running Outbox, for the screenshots:
/// {draft: "one"|"two"|"ten"|"link"|"text", preparing, packing, progress, notice, canSend (default
/// true), own, people, agents (lists of names; a name with "(x)" cannot receive), shipments (list of
/// "encrypting", "sending", "onTheWay", "received", "failed", "failed-why")}.
class SendSample : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap state READ state WRITE setState)
    Q_PROPERTY(plivok::SendPanel* panel READ panel NOTIFY panelChanged)

public:
    explicit SendSample(QObject* parent = nullptr);
    ~SendSample() override;

    [[nodiscard]] QVariantMap state() const { return state_; }
    void setState(const QVariantMap& state);
    [[nodiscard]] SendPanel* panel() const { return panel_.get(); }

    static void registerType();

signals:
    void panelChanged();

private:
    QVariantMap state_;
    std::unique_ptr<SendSource> source_;
    std::unique_ptr<SendPanel> panel_;
};

} // namespace plivok::screens
