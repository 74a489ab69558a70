/*
 * Works out the parcel table's column widths and deck depths from the numbers passed in, with no
 * state kept between calls.
 */
#include "app/console/statistics/RwStolUklad.h"

#include "app/console/statistics/RwTerazStan.h"

#include <algorithm>
#include <array>

namespace plivok {

int rwDeckBacks(std::int64_t ile)
{
    if (ile <= 1)
        return 0;
    if (ile < 10)
        return 1;
    if (ile < 100)
        return 2;
    return 3;
}

double rwTableColumn(int column, double inner)
{
    static constexpr std::array<double, 4> shares{0.36, 0.28, 0.20, 0.16};
    // An inner width of 200 gives column 3 the floor of 60, not 32.
    return std::max(60.0, shares[std::size_t(std::clamp(column, 0, 3))] * inner);
}

int RwStolUklad::tyl(double ile)
{
    return rwDeckBacks(rwWholeCount(ile));
}

} // namespace plivok
