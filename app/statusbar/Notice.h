#pragma once

#include "app/hub/Arrival.h"
#include "base/Clock.h"
#include "kit/link/ReceiveProgress.h"
#include "kit/model/PlivSession.h"

#include <QString>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <variant>
#include <vector>

namespace plivok {

/// A relay parcel whose items were placed in the Downloads folder.
struct ParcelNotice {
    /// The item whose face and name are shown.
    Arrival first;
    std::int64_t count = 1;
    /// The sender as the notice words it.
    QString sender;
    /// The parcel's items were also put on the clipboard.
    bool inClipboard = false;
};

/// One thing the arrival panel announces.
struct Notice {
    /// A parcel that could not be received yet and will be tried again; `headline` is shown.
    struct ParcelStuck {
        QString headline;
    };
    /// A coding session that did not start, and why.
    struct SessionFailed {
        QString reason;
    };
    /// A parcel that could not be opened because it was damaged.
    struct ParcelDamaged {};
    /// A transfer over the local link under way; its progress is read live.
    struct Receiving {};

    enum class Kind { arrival, parcel, parcelStuck, session, sessionFailed, noSpace, parcelDamaged, receiving };

    std::variant<Arrival, ParcelNotice, ParcelStuck, PlivSession, SessionFailed, ReceiveShortfall, ParcelDamaged,
                 Receiving>
        value;

    [[nodiscard]] Kind kind() const { return Kind(value.index()); }
    /// How long a timed notice stays by itself; none for one that stays until it is closed.
    [[nodiscard]] std::optional<Duration> hideAfter() const;
    /// A notice that stays until it is closed and that hovering does not touch.
    [[nodiscard]] bool standing() const { return !hideAfter(); }
    /// The arrival whose face and words are shown, for an arrival or a parcel.
    [[nodiscard]] const Arrival* arrival() const;
};

} // namespace plivok
