/*
 * Builds the menu's row from either of two sources: the progress of a local transfer, or the items
 * of a relay parcel. Both overloads of of() fill a fresh row and keep nothing, so the caller asks
 * again whenever the numbers move. Sizes are added and converted with limits, so that an absurd
 * size shows as a huge one instead of wrapping.
 */
#include "app/hub/IncomingNow.h"

#include "base/Strings.h"

#include <algorithm>
#include <limits>

namespace plivok {

namespace {

// Anything above the largest signed value becomes that value; a plain cast would turn it negative.
std::int64_t signedBytes(std::uint64_t bytes)
{
    return std::int64_t(std::min<std::uint64_t>(bytes, std::numeric_limits<std::int64_t>::max()));
}

// Names the common kind, or speaks of things in general when kinds differ: two photos give "2
// zdjęć", a photo and a video "2 rzeczy". Kinds other than photo, video and text count as files,
// so a mix of those still reads as files. The empty test comes first because front() needs an
// item.
QString countSummary(const std::vector<IncomingNow::ParcelItem>& items)
{
    const qint64 count = qint64(items.size());
    auto shown = [](ItemKind kind) {
        return kind == ItemKind::photo || kind == ItemKind::video || kind == ItemKind::text ? kind : ItemKind::file;
    };
    if (items.empty()
        || !std::ranges::all_of(items, [&](const auto& item) { return shown(item.kind) == shown(items.front().kind); }))
        return tx("%lld rzeczy", count);
    switch (shown(items.front().kind)) {
    case ItemKind::photo:
        return tx("%lld zdjęć", count);
    case ItemKind::video:
        return tx("%lld filmów", count);
    case ItemKind::text:
        return tx("%lld tekstów", count);
    default:
        return tx("%lld plików", count);
    }
}

} // namespace

IncomingNow IncomingNow::of(const ReceiveProgress& progress)
{
    IncomingNow row;
    row.title = progress.kind == ItemKind::text ? tx("Tekst") : progress.name;
    row.kind = progress.kind;
    row.fraction = progress.fraction();
    QStringList parts;
    if (progress.count && *progress.count >= 2) {
        const qint64 count = *progress.count;
        // `done` counts finished items, so the one arriving is the next: 2 done of 5 shows "3 z
        // 5". With all 5 done the clamp keeps it at 5 instead of 6.
        const qint64 number = std::clamp<qint64>(qint64(progress.done) + 1, 1, count);
        parts << tx("%lld z %lld", number, count);
    }
    parts << tx("%@ z %@", byteCountText(signedBytes(progress.received)), byteCountText(signedBytes(progress.total)));
    row.detail = parts.join(QStringLiteral(" · "));
    row.secondsLeft = progress.secondsLeft;
    return row;
}

IncomingNow IncomingNow::of(const std::vector<ParcelItem>& items, double fraction, std::optional<double> secondsLeft,
                            const QString& status)
{
    IncomingNow row;
    if (items.size() == 1)
        row.title = items.front().kind == ItemKind::text ? tx("Tekst") : items.front().name;
    else
        row.title = countSummary(items);
    // Compares the kinds as they are, without the folding of countSummary(); a mix gets the file
    // kind either way.
    const bool same =
        !items.empty() && std::ranges::all_of(items, [&](const auto& item) { return item.kind == items.front().kind; });
    row.kind = same ? items.front().kind : ItemKind::file;
    std::uint64_t size = 0;
    // Tests the room left before adding, since the sum itself would wrap; once at the maximum, the
    // size stays there.
    for (const auto& item : items)
        size = item.size > std::numeric_limits<std::uint64_t>::max() - size ? std::numeric_limits<std::uint64_t>::max()
                                                                            : size + item.size;
    row.detail = status + QStringLiteral(" · ") + byteCountText(signedBytes(size));
    row.fraction = fraction;
    row.secondsLeft = secondsLeft;
    return row;
}

} // namespace plivok
