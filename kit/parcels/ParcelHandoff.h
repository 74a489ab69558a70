#pragma once

#include "base/Clock.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/ParcelFrom.h"
#include "kit/parcels/ReceivedParcel.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <filesystem>
#include <optional>
#include <variant>
#include <vector>

namespace plivok {

/// Why a hand-off was refused before anything moved.
class HandoffError : public std::exception {
public:
    enum class Case {
        badShare, ///< the share id is not one the relay makes
        badName,  ///< an item name would leave the items folder
        noOrigin, ///< a parcel without its origin, which no reader could take over
    };
    explicit HandoffError(Case which) noexcept : which_(which) {}
    [[nodiscard]] Case which() const noexcept { return which_; }
    [[nodiscard]] const char* what() const noexcept override { return "parcel hand-off refused"; }
    friend bool operator==(const HandoffError& a, const HandoffError& b) { return a.which_ == b.which_; }

private:
    Case which_;
};

/// Passes received parcels and cards from one process to another through a shared folder. An entry appears
/// by one folder move after its manifest was written whole, so a reader never sees half of one; entries that
/// no longer make sense are removed as they are read, and stale staging folders are swept. Runs on its
/// caller's thread and blocks on the disk.
class ParcelHandoff {
public:
    struct Card {
        DeviceCard card;
        QByteArray from;
        std::optional<QString> via;
        QString share;
        friend bool operator==(const Card&, const Card&) = default;
    };
    struct Parcel {
        ReceivedParcel parcel;
        ParcelFrom origin;
        friend bool operator==(const Parcel&, const Parcel&) = default;
    };
    struct Entry {
        std::variant<Parcel, Card> value;
        [[nodiscard]] const QString& share() const;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    explicit ParcelHandoff(std::filesystem::path root) : root_(std::move(root)) {}

    /// Moves the parcel's files into a new entry. Already there: nothing happens, and the files stay
    /// where they are.
    void handOff(const ReceivedParcel& parcel, const std::optional<ParcelFrom>& origin, WallTime at) const;
    /// The entry's id, the same for the same card from the same key.
    QString handOff(const DeviceCard& card, const QByteArray& from, const std::optional<QString>& via,
                    WallTime at) const;

    [[nodiscard]] bool contains(const QString& share) const;
    /// Oldest hand-off first.
    [[nodiscard]] std::vector<Entry> entries(WallTime now) const;
    void remove(const QString& share) const;
    /// Removes staging folders not touched for `olderThan` seconds, or of unknown age.
    void sweep(WallTime now, double olderThan) const;

private:
    std::filesystem::path root_;
};

} // namespace plivok
