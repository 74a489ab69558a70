/*
 * Tells whether a paired device counts as a tablet, where the name decides only when no model was
 * reported.
 */
#include "app/hub/PairedDevice.h"

namespace plivok {

bool PairedDevice::isPad() const
{
    if (model == u"iPad")
        return true;
    if (card) {
        if (card->kind == DeviceKind::ipad)
            return true;
        if (model)
            return false;
    }
    if (model)
        return false;
    return name.startsWith(u"iPad");
}

} // namespace plivok
