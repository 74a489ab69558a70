#include "app/welcome/LoginItem.h"

#include "app/hub/SystemActions.h"

namespace plivok {

bool StationLoginItem::enabled() const
{
    return actions_.launchesAtLogin();
}

bool StationLoginItem::enable()
{
    return actions_.enableLaunchAtLogin();
}

} // namespace plivok
