#pragma once

#include "platform/Settings.h"

namespace plivok {

/// The clipboard's change count that was last looked at, kept in the settings across starts, so that
/// the same clipboard is offered once. Lives on the settings' thread.
class ClipboardSeen {
public:
    explicit ClipboardSeen(Settings& settings) : settings_(settings) {}

    /// False while nothing was remembered; otherwise whether `count` differs from what was.
    [[nodiscard]] bool hasChanged(qint64 count) const;
    /// Throws SettingsError when the settings cannot be written.
    void remember(qint64 count);

private:
    Settings& settings_;
};

} // namespace plivok
