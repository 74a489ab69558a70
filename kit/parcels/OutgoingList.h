#pragma once

#include "kit/parcels/OutgoingParcel.h"
#include "kit/relay/Delivery.h"

#include <QHash>

#include <filesystem>
#include <set>
#include <variant>

namespace plivok {

/// The phone's record of what its owner sends, newest first: each entry's phase, its upload's progress, and
/// upload reports that came before any entry knew their parcel. A plain value; its owner runs every
/// operation and the file input and output from one thread.
///
/// The file holds upload secrets, so it is written whole and private to its owner.
class OutgoingList {
public:
    static constexpr qsizetype limit = 20;
    static constexpr double receivedLinger = 10;
    static constexpr qsizetype earlyLimit = 8;

    /// An upload report for one share.
    struct Event {
        enum class Case { progress, failed, stalled };
        Case which = Case::progress;
        double fraction = 0;

        [[nodiscard]] static Event progress(double fraction) { return {Case::progress, fraction}; }
        /// "network" exactly stalls the upload; every other reason fails it.
        [[nodiscard]] static Event fromReason(const QString& reason)
        {
            return {reason == QStringLiteral("network") ? Case::stalled : Case::failed, 0};
        }
        friend bool operator==(const Event& a, const Event& b)
        {
            return a.which == b.which && (a.which != Case::progress || a.fraction == b.fraction);
        }
    };

    struct Early {
        QString share;
        Event event;
        friend bool operator==(const Early&, const Early&) = default;
    };

    /// A file that could not be used: "odczyt" when unreadable, "format" when it holds no JSON array.
    struct Unreadable {
        QString reason;
        friend bool operator==(const Unreadable&, const Unreadable&) = default;
    };
    using Loaded = std::variant<std::vector<OutgoingParcel>, Unreadable>;

    OutgoingList() = default;
    explicit OutgoingList(std::vector<OutgoingParcel> entries) : entries_(std::move(entries)) {}

    [[nodiscard]] const std::vector<OutgoingParcel>& entries() const { return entries_; }
    [[nodiscard]] const QHash<QString, double>& progress() const { return progress_; }
    [[nodiscard]] const std::vector<Early>& early() const { return early_; }

    [[nodiscard]] const OutgoingParcel* entry(const QUuid& id) const;
    /// The stored fraction of the entry's share, or 0.
    [[nodiscard]] double progress(const QUuid& id) const;

    /// Puts the entry first and gives back the finished entries removed to keep the list near its limit.
    std::vector<OutgoingParcel> add(OutgoingParcel entry);
    /// The parcel now exists: reports held back for its share are applied.
    bool attach(const SentParcel& parcel, const QUuid& id);
    std::optional<OutgoingParcel> fail(const QUuid& id);
    std::optional<OutgoingParcel> resume(const QUuid& id);
    std::optional<OutgoingParcel> apply(const Event& event, const QString& share);
    std::optional<OutgoingParcel> update(const QUuid& id, ParcelState state, UnixTime at);
    std::optional<OutgoingParcel> remove(const QUuid& id);
    /// Removes the received entries whose receipt is at least `receivedLinger` old.
    std::vector<OutgoingParcel> sweep(UnixTime now);

    /// Entries whose relay state can still change them.
    [[nodiscard]] std::vector<OutgoingParcel> watched() const;
    [[nodiscard]] std::set<QString> liveShares() const;
    /// What is worth keeping across a restart: exactly what load() gives back.
    [[nodiscard]] std::vector<OutgoingParcel> lasting() const;

    /// Never throws. Records that do not read are left out one by one.
    [[nodiscard]] static Loaded load(const std::filesystem::path& file);
    /// Atomic and private (0600); missing folders are made. The old file stays whole on failure.
    static void save(const std::vector<OutgoingParcel>& entries, const std::filesystem::path& file);

    friend bool operator==(const OutgoingList&, const OutgoingList&) = default;

private:
    OutgoingParcel* find(const QUuid& id);
    OutgoingParcel* findShare(const QString& share);
    [[nodiscard]] static bool lasts(const OutgoingParcel& entry);

    std::vector<OutgoingParcel> entries_;
    QHash<QString, double> progress_;
    std::vector<Early> early_;
};

} // namespace plivok
