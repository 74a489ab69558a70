/*
 * Gives QML its formatting and layout rules through thin static calls and holds the palettes and
 * springs. Arguments arrive as QML values and are turned into plain doubles, texts and optionals.
 * The rw functions then do the work, and an absent result goes back as undefined. The static
 * methods use none of the object's members, which are set up in the constructor.
 */
#include "app/console/look/RwLook.h"

#include "app/console/look/RwFigures.h"
#include "app/console/look/RwFormat.h"
#include "app/console/look/RwRules.h"
#include "app/console/look/charts/RwChart.h"
#include "app/ui/UiEnvironment.h"
#include "base/Strings.h"

#include <QQmlEngine>

#include <cmath>
#include <limits>

namespace plivok {

namespace {

constexpr Spring drumSpring{0.42, 0.86, 0};
constexpr Spring layerSpring{0.42, 0.86, 0};
constexpr Spring turnSpring{0.5, 0.84, 0};

// Text that reads as a number is accepted too: "12" gives 12, while "abc" fails the conversion and
// gives nothing, not 0.
std::optional<double> optionalNumber(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? std::optional{number} : std::nullopt;
}

std::optional<QString> optionalText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

// An invalid QVariant arrives in QML as undefined, so a binding can tell "no value" from 0 or an
// empty text.
template <class T>
QVariant orUndefined(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

} // namespace

// The palettes and springs are children of this object, which deletes them, so the raw pointers
// stay valid as long as it lives.
RwLook::RwLook(bool reduceMotion, QObject* parent)
    : QObject(parent),
      jasne_(new RwPaleta(this)),
      ciemne_(new RwPaleta(this)),
      beben_(new SpringSpec(drumSpring, reduceMotion, this)),
      warstwa_(new SpringSpec(layerSpring, reduceMotion, this)),
      obrot_(new SpringSpec(turnSpring, reduceMotion, this))
{
    ciemne_->setCiemna(true);
}

RwLook* RwLook::create(QQmlEngine* engine, QJSEngine*)
{
    // The motion setting is read once here and passed to the three springs. The object gets no
    // parent, as the QML engine owns the singleton it is given.
    return new RwLook(UiEnvironment::of(engine).reduceMotion());
}

QString RwLook::krojCyfr()
{
    return rw_figures::family();
}

// The order is that of rwDrumPeriods, so an index from drumIndex() also fits this list.
QVariantList RwLook::zakresy()
{
    QVariantList periods;
    for (const auto& period : rwDrumPeriods())
        periods.append(QVariantMap{{QStringLiteral("key"), period.key}, {QStringLiteral("label"), period.label}});
    return periods;
}

QString RwLook::number(double value, int fractionDigits)
{
    return rwNumber(value, fractionDigits);
}

QString RwLook::autoNumber(double value)
{
    return rwAutoNumber(value);
}

QString RwLook::bytes(double value)
{
    return rwBytes(value);
}

QString RwLook::duration(double seconds)
{
    return rwDuration(seconds);
}

QString RwLook::itemCount(double count)
{
    // The wire's counts are whole; anything else is clamped rather than converted unchecked.
    if (std::isnan(count))
        count = 0;
    // Converting a double outside the range of qint64 is undefined, and 2^63 - 1024 is the largest
    // double below 2^63. Fractions are cut towards zero: 2.9 gives 2. NaN has to be replaced
    // before this, since clamp would let it through.
    const double whole = std::clamp(std::trunc(count), -0x1p63, 0x1p63 - 1024);
    return rwItemCount(qint64(whole));
}

QString RwLook::parcelCount(double count)
{
    return rwParcelCount(count);
}

QString RwLook::routeName(const QString& route)
{
    return rwRouteName(route);
}

QVariant RwLook::storageLabel(const QVariant& magazyn)
{
    return orUndefined(rwStorageLabel(optionalText(magazyn)));
}

double RwLook::gaugeFraction(double ile, double zIle)
{
    return rwGaugeFraction(ile, zIle);
}

QVariant RwLook::gaugeTick(double zIle, const QVariant& prog, double width)
{
    return orUndefined(rwGaugeTick(zIle, optionalNumber(prog), width));
}

QString RwLook::gaugeLabel(double ile, double zIle)
{
    return rwGaugeLabel(ile, zIle);
}

int RwLook::drumIndex(const QString& wybrany)
{
    return rwDrumIndex(wybrany);
}

QVariant RwLook::drumStep(const QString& wybrany, int step)
{
    return orUndefined(rwDrumStep(wybrany, step));
}

QVariantMap RwLook::drumPlace(double distance)
{
    const auto place = rwDrumPlace(distance);
    return {{QStringLiteral("dx"), place.dx},
            {QStringLiteral("scale"), place.scale},
            {QStringLiteral("opacity"), place.opacity}};
}

QVariantMap RwLook::valueParts(const QString& tekst)
{
    const auto [figure, unit] = rwValueParts(tekst);
    return {{QStringLiteral("figure"), figure}, {QStringLiteral("unit"), orUndefined(unit)}};
}

QVariantMap RwLook::wachlarz(int count, double szer)
{
    const auto fan = rwFan(count, szer);
    return {{QStringLiteral("krok"), fan.step}, {QStringLiteral("szerokosc"), fan.width}};
}

double RwLook::nachylenie(int position)
{
    return rwFanTilt(position);
}

QVariant RwLook::uploadFraction(const QVariantMap& paczka)
{
    // Only the fields that rwUploadFraction reads are filled in. A missing `waga` becomes 0, which
    // yields undefined, while a missing `wgrane` stays absent and counts as nothing uploaded yet.
    RwPaczka parcel;
    parcel.waga = paczka.value(QStringLiteral("waga")).toDouble();
    parcel.wgrane = optionalNumber(paczka.value(QStringLiteral("wgrane")));
    parcel.stan = optionalText(paczka.value(QStringLiteral("stan")));
    return orUndefined(rwUploadFraction(parcel));
}

QString RwLook::periodName(const QString& period)
{
    return rwPeriodName(period);
}

// Positions here match those of layerOpacity(): entry 0 is the current period at full strength,
// entry 1 is drawn at 0.34 and later ones at 0.15.
QStringList RwLook::legend(const QString& period)
{
    return QStringList{tx("teraz")} + rwShadowSeriesNames(period);
}

double RwLook::layerOpacity(int position)
{
    return RwChart::opacity(position);
}

} // namespace plivok
