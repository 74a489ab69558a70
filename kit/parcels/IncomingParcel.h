#pragma once

#include "kit/identity/ParcelFrom.h"
#include "kit/model/ItemKind.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace plivok {

/// A parcel still on its way: the sender's upload and this device's download, with an estimate.
struct IncomingParcel {
    struct Item {
        QString name;
        ItemKind kind = ItemKind::file;
        /// Plain bytes.
        std::int64_t size = 0;
        friend bool operator==(const Item&, const Item&) = default;
    };

    /// The delivery's id.
    QString id;
    QByteArray from;
    std::vector<Item> items;
    /// Encrypted bytes of the item objects.
    std::int64_t total = 0;
    std::int64_t uploaded = 0;
    std::int64_t downloaded = 0;
    std::optional<double> secondsLeft;
    /// The part of the bar that stands for the sender's upload, 0 to 1.
    double uploadShare = 0;
    bool viaLink = false;
    std::optional<QString> signature;

    /// 0 to 1, the two stages weighed by `uploadShare`.
    [[nodiscard]] double fraction() const
    {
        if (total <= 0)
            return 0;
        const double share = std::clamp(uploadShare, 0.0, 1.0);
        const double down = double(std::min(downloaded, total)) / double(total);
        const double up = double(std::min(uploaded, total)) / double(total);
        return std::min(1.0, down * (1 - share) + up * share);
    }
    [[nodiscard]] bool isUploading() const { return uploaded < total; }
    [[nodiscard]] std::int64_t itemBytes() const
    {
        std::int64_t sum = 0;
        for (const Item& item : items)
            sum += item.size;
        return sum;
    }
    [[nodiscard]] std::optional<ParcelFrom> linkOrigin() const
    {
        if (!viaLink)
            return std::nullopt;
        return ParcelFrom::link(signature);
    }

    friend bool operator==(const IncomingParcel&, const IncomingParcel&) = default;
};

/// What a receiver says about the parcels it shows: how one stands, or that one has ended.
struct IncomingParcelEvent {
    enum class Case { progress, ended };

    Case which = Case::progress;
    IncomingParcel parcel;
    /// The delivery id of an ended parcel.
    QString ended;

    [[nodiscard]] static IncomingParcelEvent progressOf(IncomingParcel parcel)
    {
        return {Case::progress, std::move(parcel), {}};
    }
    [[nodiscard]] static IncomingParcelEvent endOf(QString delivery) { return {Case::ended, {}, std::move(delivery)}; }

    friend bool operator==(const IncomingParcelEvent& a, const IncomingParcelEvent& b)
    {
        return a.which == b.which && (a.which == Case::progress ? a.parcel == b.parcel : a.ended == b.ended);
    }
};

/// The parcels being received, in order of first appearance. A parcel that ended stays out even when a
/// late report of it comes, for as long as its id is among the last 64 that ended.
struct IncomingParcels {
    static constexpr qsizetype endedLimit = 64;

    std::vector<IncomingParcel> parcels;
    std::vector<QString> ended;

    void apply(const IncomingParcelEvent& event);
    [[nodiscard]] bool isEmpty() const { return parcels.empty(); }
    /// Forgets the parcels and remembers what ended.
    void clear() { parcels.clear(); }

    friend bool operator==(const IncomingParcels&, const IncomingParcels&) = default;
};

} // namespace plivok
