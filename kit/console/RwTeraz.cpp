/*
 * Builds the container's heading in `tytul`; `rwContainerLabel` only forwards to it, so the two
 * texts cannot drift apart.
 */
#include "kit/console/RwTeraz.h"

#include "base/Strings.h"

namespace plivok {

QString RwTeraz::Kontener::tytul() const
{
    QString title = ovh ? QStringLiteral("OVH Object Storage") : tx("Kontener S3"); // a product's name stays
    // Region "gra" with `ovh` set gives "OVH Object Storage · GRA".
    if (!region.isEmpty())
        title += QStringLiteral(" · ") + region.toUpper();
    return title;
}

QString rwContainerLabel(const RwTeraz::Kontener& kontener)
{
    return kontener.tytul();
}

} // namespace plivok
