#pragma once

#include "kit/phone/SendLot.h"
#include "kit/phone/WorkRound.h"

#include <cstdint>
#include <optional>

namespace plivok::phone {

/// One throw or parcel as the phone follows it, told on standard output as JSON lines: first the lot,
/// `{"lot": …}`, then every state it passes through, `{"job": …, "state": …, "status": …, "work": …}`, with
/// the status line and the work indicator's words in the interface language ("work" is left out when the
/// indicator shows nothing).
class LotLines {
public:
    explicit LotLines(SendLot lot);

    void preparing();
    /// Told only when the whole percentage changes.
    void sending(double fraction);
    /// The state it ends in, or waits in; nothing is told after a finished state.
    void finished(SendLot::State state);

    [[nodiscard]] const SendLot& lot() const { return lot_; }

private:
    void tell(const SendLot::State& state);

    SendLot lot_;
    WorkRound round_;
    std::optional<std::int64_t> percent_;
    bool over_ = false;
};

} // namespace plivok::phone
