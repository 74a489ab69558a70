#pragma once

#include "kit/console/Reruvu.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqml.h>

namespace plivok {

/// What the working panel's header shows: the screen's title and the last error under it, the button
/// of the commands that wait for a second key, the period drum of the statistics screens, and refresh
/// and close. Its buttons only ask the model.
class RwPasekStan : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(plivok::Reruvu* reruvu READ reruvu WRITE setReruvu NOTIFY reruvuChanged)
    Q_PROPERTY(QString tytul READ tytul NOTIFY changed)
    /// Empty when there is nothing to say.
    Q_PROPERTY(QString komunikat READ komunikat NOTIFY changed)
    Q_PROPERTY(int czeka READ czeka NOTIFY changed)
    Q_PROPERTY(QString czekaTekst READ czekaTekst NOTIFY changed)
    Q_PROPERTY(bool beben READ beben NOTIFY changed)
    Q_PROPERTY(QString okres READ okres NOTIFY changed)

public:
    explicit RwPasekStan(QObject* parent = nullptr) : QObject(parent) {}

    [[nodiscard]] Reruvu* reruvu() const { return reruvu_; }
    void setReruvu(Reruvu* reruvu);

    [[nodiscard]] QString tytul() const;
    [[nodiscard]] QString komunikat() const;
    /// Commands whose state is exactly "czeka".
    [[nodiscard]] int czeka() const;
    [[nodiscard]] QString czekaTekst() const;
    /// Only the statistics screens have a period.
    [[nodiscard]] bool beben() const;
    [[nodiscard]] QString okres() const;

    Q_INVOKABLE void odswiez();
    Q_INVOKABLE void zamknij();
    Q_INVOKABLE void wybierzOkres(const QString& okres);

signals:
    void reruvuChanged();
    void changed();

private:
    QPointer<Reruvu> reruvu_;
};

} // namespace plivok
