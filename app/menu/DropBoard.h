#pragma once

#include "app/send/Pasteboard.h"

class QMimeData;

namespace plivok {

/// What a drop holds, as the send intake reads it: the drop's data, and the file its source offers to
/// save itself. Valid only while the drop is being handled.
struct DropBoard {
    [[nodiscard]] static Pasteboard of(const QMimeData& drop);
};

} // namespace plivok
