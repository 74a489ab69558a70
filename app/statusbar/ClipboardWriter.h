#pragma once

#include "app/hub/StationPorts.h"
#include "platform/desktop/DesktopClipboard.h"

#include <span>

namespace plivok {

/// Puts arrivals on the desktop's clipboard, for the Station after each arrival it copies and for the
/// copy buttons of the notices and the menu. The clipboard holds one item, so a batch is one list of
/// its files and one text joined from its texts; a lone photo also pastes as a picture, drawn only
/// when a program asks for it. Main thread.
class ClipboardWriter final : public Clipboard {
public:
    explicit ClipboardWriter(DesktopClipboard& clipboard) : clipboard_(clipboard) {}

    /// Nothing to write leaves the clipboard as it is.
    void write(std::span<const Arrival> arrivals) override;
    void writeConcealed(const QString& text) override;

    /// What `write` puts there, in the arrivals' order.
    [[nodiscard]] static ClipboardContent contentFor(std::span<const Arrival> arrivals);

private:
    DesktopClipboard& clipboard_;
};

} // namespace plivok
