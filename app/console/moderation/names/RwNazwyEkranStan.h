#pragma once

#include "kit/console/Reruvu.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqml.h>

#include <functional>
#include <vector>

namespace plivok {

/// Which characters of `own` are not part of its longest common run with `other`, character by
/// character as people see them, equal when canonically equivalent; ties keep the earlier character of
/// `own` unmarked last. One flag per character of `own`.
[[nodiscard]] std::vector<bool> rwSpellingDifference(const QString& own, const QString& other);

/// The @names screen: the four lists, the rows of the one shown, and the card of the name opened. The
/// list and the card live in the model; choosing only asks it, and the model does the asking, so an
/// answer that comes after the screen went is still the model's.
class RwNazwyEkranStan : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(plivok::Reruvu* reruvu READ reruvu WRITE setReruvu NOTIFY reruvuChanged)
    Q_PROPERTY(bool jest READ jest NOTIFY changed)
    /// The switch's entries: {id, tytul, ile (where the server counts it)}.
    Q_PROPERTY(QVariantList listy READ listy NOTIFY changed)
    Q_PROPERTY(QString lista READ lista NOTIFY changed)
    Q_PROPERTY(QString naglowek READ naglowek NOTIFY changed)
    Q_PROPERTY(QString pod READ pod NOTIFY changed)
    Q_PROPERTY(QString pusto READ pusto NOTIFY changed)
    /// The reserved spellings take the whole width, without a card beside them.
    Q_PROPERTY(bool zastrzezone READ zastrzezone NOTIFY changed)
    /// Rows: {nazwa, tytul, pod, prawo, wybrana} for a name, {szkielet, kiedy} for a reserved spelling.
    Q_PROPERTY(QVariantList wiersze READ wiersze NOTIFY changed)
    Q_PROPERTY(bool karta READ karta NOTIFY changed)

public:
    explicit RwNazwyEkranStan(QObject* parent = nullptr);

    [[nodiscard]] Reruvu* reruvu() const { return reruvu_; }
    void setReruvu(Reruvu* reruvu);

    [[nodiscard]] bool jest() const { return list() != nullptr; }
    [[nodiscard]] QVariantList listy() const;
    [[nodiscard]] QString lista() const;
    [[nodiscard]] QString naglowek() const;
    [[nodiscard]] QString pod() const;
    [[nodiscard]] QString pusto() const;
    [[nodiscard]] bool zastrzezone() const { return lista() == u"zastrzezone"; }
    [[nodiscard]] QVariantList wiersze() const;
    [[nodiscard]] bool karta() const { return reruvu_ && reruvu_->nazwa(); }

    /// Loads the list of this key; a failure is the model's to show.
    Q_INVOKABLE void pokaz(const QString& lista);
    /// Opens the card of this name.
    Q_INVOKABLE void otworz(const QString& nazwa);

    /// The clock the rows' days are told by; the wall clock unless a test sets another.
    std::function<double()> now;

signals:
    void reruvuChanged();
    void changed();

private:
    [[nodiscard]] const RwNazwy* list() const;

    QPointer<Reruvu> reruvu_;
};

} // namespace plivok
