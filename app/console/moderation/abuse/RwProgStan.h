#pragma once

#include "kit/console/Reruvu.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqml.h>

namespace plivok {

/// The editor of one threshold: "Zmień" opens it holding the current value, and a valid new value
/// prepares the two-key command that sets it. Its open state and text belong to its row.
class RwProgStan : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(plivok::Reruvu* reruvu READ reruvu WRITE setReruvu NOTIFY reruvuChanged)
    Q_PROPERTY(QString nazwa MEMBER nazwa_ NOTIFY changed)
    Q_PROPERTY(QString tytul MEMBER tytul_ NOTIFY changed)
    Q_PROPERTY(qint64 teraz MEMBER teraz_ NOTIFY changed)
    Q_PROPERTY(bool otwarte MEMBER otwarte_ NOTIFY formChanged)
    Q_PROPERTY(QString wartosc MEMBER wartosc_ NOTIFY formChanged)

public:
    explicit RwProgStan(QObject* parent = nullptr) : QObject(parent) {}

    [[nodiscard]] Reruvu* reruvu() const { return reruvu_; }
    void setReruvu(Reruvu* reruvu);

    /// Opens the editor with the current value in its field, whatever was typed before.
    Q_INVOKABLE void zmien();
    /// Closes the editor and prepares the card, or does nothing while the value does not do.
    Q_INVOKABLE void dalej();

signals:
    void reruvuChanged();
    void changed();
    void formChanged();

private:
    QPointer<Reruvu> reruvu_;
    QString nazwa_;
    QString tytul_;
    qint64 teraz_ = 0;
    bool otwarte_ = false;
    QString wartosc_;
};

} // namespace plivok
