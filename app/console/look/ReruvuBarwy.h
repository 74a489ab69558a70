#pragma once

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <array>

namespace plivok {

/// The console's colours: warm paper greys, ink, two hairlines and one alarm red, in a light and a dark
/// variant. Both are constants built once; every console view takes its colours from one of them.
struct ReruvuBarwy {
    QColor papier;
    QColor papier2;
    QColor papier3;
    QColor tusz;
    QColor tusz2;
    QColor tusz3;
    QColor kreska;
    QColor kreska2;
    QColor alarm;
    QColor alarmTlo;
    std::array<QColor, 3> talia;

    static const ReruvuBarwy& jasne();
    static const ReruvuBarwy& ciemne();
    /// The palette for the desktop's colour scheme.
    static const ReruvuBarwy& dla(bool ciemny) { return ciemny ? ciemne() : jasne(); }

    /// The shade of the shape at `position` in a row or stack: the third and every later share the last.
    [[nodiscard]] QColor odcien(qsizetype position) const;
};

/// One palette for QML, handed down from the console's roots as `rw`. A control that nobody gave a
/// palette reads the light one.
class RwPaleta : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool ciemna READ ciemna WRITE setCiemna NOTIFY changed)
    Q_PROPERTY(QColor papier READ papier NOTIFY changed)
    Q_PROPERTY(QColor papier2 READ papier2 NOTIFY changed)
    Q_PROPERTY(QColor papier3 READ papier3 NOTIFY changed)
    Q_PROPERTY(QColor tusz READ tusz NOTIFY changed)
    Q_PROPERTY(QColor tusz2 READ tusz2 NOTIFY changed)
    Q_PROPERTY(QColor tusz3 READ tusz3 NOTIFY changed)
    Q_PROPERTY(QColor kreska READ kreska NOTIFY changed)
    Q_PROPERTY(QColor kreska2 READ kreska2 NOTIFY changed)
    Q_PROPERTY(QColor alarm READ alarm NOTIFY changed)
    Q_PROPERTY(QColor alarmTlo READ alarmTlo NOTIFY changed)
    Q_PROPERTY(QVariantList talia READ talia NOTIFY changed)

public:
    explicit RwPaleta(QObject* parent = nullptr) : QObject(parent) {}

    [[nodiscard]] bool ciemna() const { return ciemna_; }
    void setCiemna(bool ciemna);
    [[nodiscard]] const ReruvuBarwy& barwy() const { return ReruvuBarwy::dla(ciemna_); }

    [[nodiscard]] QColor papier() const { return barwy().papier; }
    [[nodiscard]] QColor papier2() const { return barwy().papier2; }
    [[nodiscard]] QColor papier3() const { return barwy().papier3; }
    [[nodiscard]] QColor tusz() const { return barwy().tusz; }
    [[nodiscard]] QColor tusz2() const { return barwy().tusz2; }
    [[nodiscard]] QColor tusz3() const { return barwy().tusz3; }
    [[nodiscard]] QColor kreska() const { return barwy().kreska; }
    [[nodiscard]] QColor kreska2() const { return barwy().kreska2; }
    [[nodiscard]] QColor alarm() const { return barwy().alarm; }
    [[nodiscard]] QColor alarmTlo() const { return barwy().alarmTlo; }
    [[nodiscard]] QVariantList talia() const;
    Q_INVOKABLE [[nodiscard]] QColor odcien(int position) const { return barwy().odcien(position); }

signals:
    void changed();

private:
    bool ciemna_ = false;
};

} // namespace plivok
