#pragma once

#include "app/hub/StationPorts.h"

namespace plivok {

/// Questions to the owner as the desktop's own alert, in plain text: the confirming button first, the
/// refusing one second. It never blocks the event loop while it waits.
class DesktopConfirmations final : public Confirmations {
public:
    Task<bool> ask(Confirmation question) override;
    void tell(QString message, QString detail) override;
    void beep() override;
};

} // namespace plivok
