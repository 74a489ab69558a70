#include "platform/desktop/Autostart.h"

#include "base/PrivateFile.h"
#include "platform/desktop/DesktopEntry.h"
#include "platform/desktop/DesktopError.h"

#include <cerrno>
#include <unistd.h>

namespace plivok {

Autostart::Autostart(const std::filesystem::path& configHome)
    : file_(configHome / "autostart" / "pl.vesmarick.Plivok.desktop")
{
}

bool Autostart::enabled() const
{
    const auto bytes = PrivateFile::read(file_);
    if (!bytes)
        return false;
    const auto isTrue = [&](const char* key) { return DesktopEntry::value(*bytes, key) == QStringLiteral("true"); };
    const auto isFalse = [&](const char* key) { return DesktopEntry::value(*bytes, key) == QStringLiteral("false"); };
    return !isTrue("Hidden") && !isFalse("X-GNOME-Autostart-enabled");
}

void Autostart::enable(const std::filesystem::path& program, const std::filesystem::path& icon) const
{
    DesktopEntry entry;
    entry.name = QStringLiteral("Plivok");
    entry.program = program;
    entry.icon = icon;
    entry.noDisplay = true;
    entry.extra = {{QStringLiteral("X-GNOME-Autostart-enabled"), QStringLiteral("true")}};
    DesktopEntry::write(entry.render(), file_);
}

void Autostart::disable() const
{
    if (::unlink(file_.c_str()) != 0 && errno != ENOENT)
        throw DesktopError(DesktopError::Case::write, file_, errno);
}

} // namespace plivok
