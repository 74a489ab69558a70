#include "app/welcome/LoginItem.h"

#include "base/Log.h"

#include <exception>

namespace plivok {

namespace {
const Log log{"powitanie"};
}

AutostartLoginItem::AutostartLoginItem(Autostart autostart, std::filesystem::path program, std::filesystem::path icon)
    : autostart_(std::move(autostart)), program_(std::move(program)), icon_(std::move(icon))
{
}

bool AutostartLoginItem::enabled() const
{
    return autostart_.enabled();
}

bool AutostartLoginItem::enable()
{
    try {
        autostart_.enable(program_, icon_);
    } catch (const std::exception& error) {
        log.warning("nie udało się włączyć startu przy logowaniu: %1", QString::fromUtf8(error.what()));
    }
    return autostart_.enabled();
}

} // namespace plivok
