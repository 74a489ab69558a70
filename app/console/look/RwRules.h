#pragma once

#include "kit/console/RwPaczka.h"

#include <QString>
#include <QStringView>
#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace plivok {

/// The share of a gauge that is filled: `ile` of `zIle`, from 0 to 1; 0 without a maximum.
double rwGaugeFraction(double ile, double zIle);
/// Where the threshold tick's left edge lies on a gauge `width` wide (the 2-point tick centred on the
/// threshold, at the right end beyond the maximum); nothing without a maximum or a threshold.
std::optional<double> rwGaugeTick(double zIle, std::optional<double> prog, double width);
/// The gauge's spoken label: the whole percentage, not limited to 100; a value that is no number reads 0.
QString rwGaugeLabel(double ile, double zIle);

/// One period of the drum: the key sent to the server and its label.
struct RwZakres {
    QString key;
    QString label;
};

/// The drum's five periods, labelled in the interface language.
const std::vector<RwZakres>& rwDrumPeriods();
/// The index of `wybrany` among the periods, 0 when it is none of them.
int rwDrumIndex(const QString& wybrany);
/// The key one step from `wybrany` (+1 or −1); nothing at either end.
std::optional<QString> rwDrumStep(const QString& wybrany, int step);

/// How a drum label `distance` places from the chosen one is drawn.
struct RwDrumPlace {
    double dx = 0;
    double scale = 1;
    double opacity = 1;
    friend bool operator==(const RwDrumPlace&, const RwDrumPlace&) = default;
};
RwDrumPlace rwDrumPlace(double distance);

/// A figure and its unit, split at the first ordinary space; leading spaces skipped.
std::pair<QString, std::optional<QString>> rwValueParts(const QString& tekst);

/// The text without spaces and tabs at either end; line breaks stay, as they do in a typed reason.
QString rwTrimmedSpaces(QStringView text);
/// The text without the plain space (U+0020) and the tab at either end; every other blank, a no-break
/// space or a line break, stays.
QString rwTrimmedBlanks(QStringView text);
/// Whether a reason may go with a command or a look-up: three characters or more once spaces and tabs
/// are trimmed.
bool rwReasonReady(QStringView powod);

/// A fan of overlapping parcel cards: the step between neighbours and the width the fan takes.
struct RwFan {
    double step = 0;
    double width = 0;
    friend bool operator==(const RwFan&, const RwFan&) = default;
};
[[nodiscard]] RwFan rwFan(int count, double szer);
/// The tilt of the card at `position` in a fan, degrees clockwise.
[[nodiscard]] double rwFanTilt(int position);

/// How much of a parcel being uploaded has arrived, from 0 to 1; nothing when it is not being uploaded.
std::optional<double> rwUploadFraction(const RwPaczka& paczka);
/// The line naming a parcel's store: "S3" for object storage, the disk for anything else.
std::optional<QString> rwStorageLabel(const std::optional<QString>& magazyn);
/// A parcel with its wire field names, as the parcel card takes it; an absent field is left out.
[[nodiscard]] QVariantMap rwPaczkaMap(const RwPaczka& paczka);

/// Two counts that the server sent, summed without wrapping: a sum beyond 64 bits stays at that end of
/// the range.
[[nodiscard]] std::int64_t rwCountSum(std::int64_t a, std::int64_t b);

} // namespace plivok
