/*
 * Moves the uploader's reports into queued calls that update two maps keyed by upload id, then
 * fires the hooks. Settling an id clears both entries and bars later reports for it.
 */
#include "app/hub/UploadWatch.h"

#include "kit/relay/DirectUploader.h"

#include <QMetaObject>

#include <algorithm>

namespace plivok {

void UploadWatch::watch(DirectUploader& uploader)
{
    uploader.onProgress = [this](const QString& id, double fraction) {
        // With home_ as context, Qt discards calls still queued once the watch is destroyed. The
        // id is copied because the reference may not last until then.
        QMetaObject::invokeMethod(&home_, [this, id, fraction] { progressed(id, fraction); }, Qt::QueuedConnection);
    };
    uploader.onFailure = [this](const QString& id, const QString& reason) {
        QMetaObject::invokeMethod(&home_, [this, id, reason] { failure(id, reason); }, Qt::QueuedConnection);
    };
}

void UploadWatch::progressed(const QString& id, double fraction)
{
    if (settled_.contains(id))
        return;
    // A first report of 0.0 still counts as a change; 0.4 after 0.6 does not.
    const auto [entry, added] = progress_.try_emplace(id, 0.0);
    const double furthest = std::max(entry->second, fraction);
    if (!added && furthest == entry->second)
        return;
    entry->second = furthest;
    if (changed)
        changed();
}

void UploadWatch::failure(const QString& id, const QString& reason)
{
    if (settled_.contains(id))
        return;
    const auto [entry, added] = failures_.try_emplace(id, reason);
    const bool differs = added || entry->second != reason;
    entry->second = reason;
    if (differs && changed)
        changed();
    // Runs even when the same reason repeats, unlike changed.
    if (failed)
        failed(id);
}

void UploadWatch::settle(const QString& id)
{
    settled_.insert(id);
    progress_.erase(id);
    failures_.erase(id);
    if (changed)
        changed();
}

} // namespace plivok
