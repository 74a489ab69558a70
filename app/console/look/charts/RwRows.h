#pragma once

#include "kit/console/RwSeria.h"

#include <QVariant>
#include <QVariantList>

#include <memory>
#include <vector>

namespace plivok {

/// A chart's rows as the server sent them, handed through QML untouched: a thousand rows a line would
/// otherwise become as many script arrays and back again at every refresh. Where a list is wanted it
/// reads as one, a list of [time, value] lists with nulls for what is missing.
///
/// A screen hands its rows out `seen`, by a reference that does not keep them, and keeps them itself
/// until its next change (RwRowsKept): a script value lives until the script engine collects it, which
/// may be many refreshes later, and each would keep its refresh's rows alive that long. A chart keeps
/// the rows it was handed.
struct RwRows {
    std::shared_ptr<const RwPunkty> rows;
    std::weak_ptr<const RwPunkty> seen;

    /// The rows, whether kept here or seen; none once seen rows are gone.
    [[nodiscard]] std::shared_ptr<const RwPunkty> get() const { return rows ? rows : seen.lock(); }
    friend bool operator==(const RwRows& a, const RwRows& b) { return a.get() == b.get(); }
};

/// The rows as a chart takes them from QML, kept by the variant itself.
[[nodiscard]] QVariant rwRowsVariant(RwPunkty rows);
/// The same value with seen rows turned into kept ones, in a list too; anything else as it is.
[[nodiscard]] QVariant rwRowsKeptBy(const QVariant& value);

/// The rows as a list of [time, value] lists, with nulls for what is missing.
[[nodiscard]] QVariantList rwPointsVariant(const RwPunkty& points);

/// The rows a screen has handed to its charts since its last change, kept here; what it hands out
/// refers to them without keeping them.
class RwRowsKept {
public:
    /// A variant that sees a copy of `rows`, kept here until `clear`.
    [[nodiscard]] QVariant hand(const RwPunkty& rows);
    /// The same for each of `layers`, as a list.
    [[nodiscard]] QVariantList hand(const std::vector<RwPunkty>& layers);
    void clear() { kept_.clear(); }

private:
    std::vector<std::shared_ptr<const RwPunkty>> kept_;
};

} // namespace plivok

Q_DECLARE_METATYPE(plivok::RwRows)
