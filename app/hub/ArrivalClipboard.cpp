#include "app/hub/ArrivalClipboard.h"

#include <chrono>

namespace plivok {

namespace {

/// While a batch is still arriving its clipboard entry is brought up to date this often; rewriting it
/// for every item would cost each item the whole batch so far. Its last item writes it at once.
constexpr auto clipboardEvery = std::chrono::milliseconds{250};

} // namespace

ArrivalClipboard::ArrivalClipboard(Clipboard* clipboard, Clock& clock) : clipboard_(clipboard), clock_(clock) {}

void ArrivalClipboard::copy(const Arrival& arrival, std::optional<BatchPosition> position)
{
    const bool last = !position || position->isLast();
    const auto& batch = batch_.add(arrival, position ? std::optional(position->index) : std::nullopt);
    if (batch.size() == 1 || !idsAreBatch_) {
        ids_.clear();
        for (const auto& copied : batch)
            ids_.push_back(copied.id);
        idsAreBatch_ = true;
    } else {
        ids_.push_back(arrival.id);
    }
    if (last || batch.size() == 1)
        writeBatch();
    else if (!write_.pending())
        write_ = clock_.after(clipboardEvery, [this] { writeBatch(); });
}

bool ArrivalClipboard::replace(std::vector<QUuid> ids)
{
    write_.cancel();
    idsAreBatch_ = false;
    if (ids == ids_)
        return false;
    ids_ = std::move(ids);
    return true;
}

void ArrivalClipboard::endBatch()
{
    if (write_.pending())
        writeBatch();
    batch_.clear();
}

void ArrivalClipboard::writeConcealed(const QString& text)
{
    if (!clipboard_)
        return;
    write_.cancel();
    clipboard_->writeConcealed(text);
}

void ArrivalClipboard::writeBatch()
{
    write_.cancel();
    if (clipboard_)
        clipboard_->write(batch_.items());
}

} // namespace plivok
