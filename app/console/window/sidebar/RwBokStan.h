#pragma once

#include "kit/console/Reruvu.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqml.h>

#include <array>
#include <vector>

namespace plivok {

/// The name a console server goes by: its host, or its whole address when it has none, with every
/// "reruvu." left out.
[[nodiscard]] QString rwServerTitle(const ReruvuSerwer& serwer);

/// One screen of the sidebar as it is drawn.
struct RwBokEkran {
    ReruvuEkran ekran;
    bool wybrany = false;
    /// Empty when there is no badge.
    QString odznaka;
    /// The badge of waiting reports stands out.
    bool wyrozniona = false;
};

/// One group of the sidebar: the screens of it that the operator may open.
struct RwBokGrupa {
    std::vector<RwBokEkran> ekrany;
    /// Every group after the first keeps its gap above, even when the groups before it are hidden.
    bool odstep = false;
};

/// What the console window's sidebar shows: the server, the screens in their groups with their
/// badges, and who is signed in with which key. Choosing a screen only asks the model.
class RwBokStan : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(plivok::Reruvu* reruvu READ reruvu WRITE setReruvu NOTIFY reruvuChanged)
    Q_PROPERTY(QString serwer READ serwer NOTIFY changed)
    Q_PROPERTY(QString wersja READ wersja NOTIFY changed)
    Q_PROPERTY(bool serwerAlarm READ serwerAlarm NOTIFY changed)
    /// [{odstep, ekrany: [{ekran, tytul, ikona, wybrany, odznaka, wyrozniona}]}]
    Q_PROPERTY(QVariantList grupy READ grupyForQml NOTIFY changed)
    Q_PROPERTY(QString kto READ kto NOTIFY changed)
    Q_PROPERTY(QString klucz READ klucz NOTIFY changed)

public:
    /// The sidebar's groups, in order.
    static const std::array<std::vector<ReruvuEkran>, 3>& groups();

    explicit RwBokStan(QObject* parent = nullptr) : QObject(parent) {}

    [[nodiscard]] Reruvu* reruvu() const { return reruvu_; }
    void setReruvu(Reruvu* reruvu);

    [[nodiscard]] QString serwer() const;
    [[nodiscard]] QString wersja() const;
    [[nodiscard]] bool serwerAlarm() const;
    /// Only groups with a screen left; none without a model.
    [[nodiscard]] std::vector<RwBokGrupa> grupy() const;
    [[nodiscard]] QVariantList grupyForQml() const;
    [[nodiscard]] QString kto() const;
    [[nodiscard]] QString klucz() const;

    Q_INVOKABLE void wybierz(const QString& ekran);

signals:
    void reruvuChanged();
    void changed();

private:
    QPointer<Reruvu> reruvu_;
};

} // namespace plivok
