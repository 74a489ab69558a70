#pragma once

#include "app/console/look/ReruvuBarwy.h"
#include "app/ui/SpringSpec.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace plivok {

/// The console's look for QML, one per engine: its two palettes, its drum spring, and the formatters and
/// rules that its controls lay out, so that no wording or geometry is worked out in QML.
class RwLook : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Rw)
    QML_SINGLETON
    Q_PROPERTY(plivok::RwPaleta* jasne MEMBER jasne_ CONSTANT)
    Q_PROPERTY(plivok::RwPaleta* ciemne MEMBER ciemne_ CONSTANT)
    Q_PROPERTY(plivok::SpringSpec* beben MEMBER beben_ CONSTANT)
    /// How the window's card and server confirmation come and go.
    Q_PROPERTY(plivok::SpringSpec* warstwa MEMBER warstwa_ CONSTANT)
    /// How the status-bar card turns in.
    Q_PROPERTY(plivok::SpringSpec* obrot MEMBER obrot_ CONSTANT)
    Q_PROPERTY(QVariantList zakresy READ zakresy CONSTANT)
    /// The family of the figures face, for counters, table figures and chart labels.
    Q_PROPERTY(QString krojCyfr READ krojCyfr CONSTANT)

public:
    explicit RwLook(bool reduceMotion, QObject* parent = nullptr);
    static RwLook* create(QQmlEngine* engine, QJSEngine* script);

    [[nodiscard]] static QVariantList zakresy();
    [[nodiscard]] static QString krojCyfr();

    Q_INVOKABLE static QString number(double value, int fractionDigits);
    Q_INVOKABLE static QString autoNumber(double value);
    Q_INVOKABLE static QString bytes(double value);
    Q_INVOKABLE static QString duration(double seconds);
    Q_INVOKABLE static QString itemCount(double count);
    Q_INVOKABLE static QString parcelCount(double count);
    Q_INVOKABLE static QString routeName(const QString& route);
    /// Nothing (undefined) without a store.
    Q_INVOKABLE static QVariant storageLabel(const QVariant& magazyn);

    Q_INVOKABLE static double gaugeFraction(double ile, double zIle);
    /// The tick's left edge, or undefined when no tick is drawn.
    Q_INVOKABLE static QVariant gaugeTick(double zIle, const QVariant& prog, double width);
    Q_INVOKABLE static QString gaugeLabel(double ile, double zIle);

    Q_INVOKABLE static int drumIndex(const QString& wybrany);
    /// The neighbouring key, or undefined at either end.
    Q_INVOKABLE static QVariant drumStep(const QString& wybrany, int step);
    /// `dx`, `scale` and `opacity` of a label `distance` places from the chosen one.
    Q_INVOKABLE static QVariantMap drumPlace(double distance);

    /// `figure` and `unit` (undefined when there is none).
    Q_INVOKABLE static QVariantMap valueParts(const QString& tekst);
    /// A fan of parcel cards: `krok` between neighbours and the `szerokosc` it takes.
    Q_INVOKABLE static QVariantMap wachlarz(int count, double szer);
    /// The tilt of the fan's card at `position`, degrees clockwise.
    Q_INVOKABLE static double nachylenie(int position);
    /// The uploaded share of a parcel given as its wire fields, or undefined when it shows none.
    Q_INVOKABLE static QVariant uploadFraction(const QVariantMap& paczka);
    Q_INVOKABLE static QString periodName(const QString& period);
    /// "teraz" first, then the earlier periods.
    Q_INVOKABLE static QStringList legend(const QString& period);
    /// How strongly the line of the layer (or legend entry) at `position` is drawn.
    Q_INVOKABLE static double layerOpacity(int position);

private:
    RwPaleta* jasne_;
    RwPaleta* ciemne_;
    SpringSpec* beben_;
    SpringSpec* warstwa_;
    SpringSpec* obrot_;
};

} // namespace plivok
