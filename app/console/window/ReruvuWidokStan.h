#pragma once

#include "kit/console/Reruvu.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqml.h>

namespace plivok {

/// What the console window's root view lays out: the working panel while a session is open and the
/// lock view in every other state, with the command card and a proposed server over either.
class ReruvuWidokStan : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(plivok::Reruvu* reruvu READ reruvu WRITE setReruvu NOTIFY reruvuChanged)
    Q_PROPERTY(bool panel READ panel NOTIFY changed)
    Q_PROPERTY(bool karta READ karta NOTIFY changed)
    /// Changes with every new card, so that each comes in afresh.
    Q_PROPERTY(QString kartaId READ kartaId NOTIFY changed)
    Q_PROPERTY(bool propozycja READ propozycja NOTIFY changed)

public:
    explicit ReruvuWidokStan(QObject* parent = nullptr) : QObject(parent) {}

    [[nodiscard]] Reruvu* reruvu() const { return reruvu_; }
    void setReruvu(Reruvu* reruvu);

    [[nodiscard]] bool panel() const;
    [[nodiscard]] bool karta() const { return reruvu_ && reruvu_->karta(); }
    [[nodiscard]] QString kartaId() const;
    [[nodiscard]] bool propozycja() const { return reruvu_ && reruvu_->propozycja(); }

signals:
    void reruvuChanged();
    void changed();

private:
    QPointer<Reruvu> reruvu_;
};

} // namespace plivok
