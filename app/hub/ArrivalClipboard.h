#pragma once

#include "app/hub/Arrival.h"
#include "app/hub/StationPorts.h"
#include "base/Clock.h"
#include "kit/model/ClipboardBatch.h"
#include "kit/model/ItemHeader.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace plivok {

/// What of the arrivals is on the clipboard. The items of one throw go there together: while the throw
/// is still arriving its entry is brought up to date every quarter second, and at once with its last
/// item. Without a clipboard nothing is written, but the ids are kept all the same. Main thread.
class ArrivalClipboard {
public:
    ArrivalClipboard(Clipboard* clipboard, Clock& clock);
    ArrivalClipboard(const ArrivalClipboard&) = delete;
    ArrivalClipboard& operator=(const ArrivalClipboard&) = delete;

    /// The ids of the arrivals now on the clipboard.
    [[nodiscard]] const std::vector<QUuid>& ids() const { return ids_; }

    /// Puts the arrival on the clipboard with the rest of its throw, at its place in it.
    void copy(const Arrival& arrival, std::optional<BatchPosition> position);
    /// After the owner copied something of the inbox himself: his copy stays, and a late write of the
    /// throw does not undo it. False when the ids were those already.
    bool replace(std::vector<QUuid> ids);
    /// Writes what of the throw is still to be written, and starts over with the next arrival.
    void endBatch();
    /// Replaces the clipboard by a text marked as concealed, in place of any pending write.
    void writeConcealed(const QString& text);

private:
    void writeBatch();

    Clipboard* clipboard_;
    Clock& clock_;
    std::vector<QUuid> ids_;
    ClipboardBatch<Arrival> batch_;
    /// ids_ lists the batch, so a batch that grows only appends to it.
    bool idsAreBatch_ = false;
    /// Pending while the batch has grown since the clipboard last got it.
    Timer write_;
};

} // namespace plivok
