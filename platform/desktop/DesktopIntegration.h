#pragma once

#include "platform/desktop/AppBundle.h"

#include <QByteArray>
#include <QString>

#include <filesystem>

namespace plivok {

/// The launcher entry that shows an installed bundle in the desktop's menus with its icon and makes it
/// the handler of `vesmarick:` links.
class DesktopIntegration {
public:
    static constexpr const char* entryName = "pl.vesmarick.Plivok.desktop";
    static constexpr const char* linkType = "x-scheme-handler/vesmarick";

    /// `dataHome` and `configHome` are the XDG data and config folders.
    DesktopIntegration(std::filesystem::path dataHome, std::filesystem::path configHome);

    /// Writes the entry for `bundle` and makes it the default for our links, keeping every other line of
    /// the owner's handler list. Throws DesktopError when a file cannot be written.
    void install(const AppBundle& bundle) const;

    [[nodiscard]] std::filesystem::path entryFile() const;
    [[nodiscard]] std::filesystem::path handlerList() const;

    /// `list` with `key` set to `value` in `group`, which is added when missing; all else as it was.
    [[nodiscard]] static QByteArray withDefault(const QByteArray& list, const QString& group, const QString& key,
                                                const QString& value);

private:
    std::filesystem::path dataHome_;
    std::filesystem::path configHome_;
};

} // namespace plivok
