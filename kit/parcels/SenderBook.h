#pragma once

#include "base/Clock.h"
#include "kit/identity/AgentEntry.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/ParcelFrom.h"
#include "kit/identity/SenderTrust.h"

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>

namespace plivok {

struct People;

/// The people store's judgement of sender keys, written down for another process: who each trusted key
/// belongs to, and which keys are held. Keys are their standard padded base64.
struct SenderBook {
    std::map<QString, ParcelFrom> origins;
    std::set<QString> held;

    SenderBook() = default;
    /// `now` dates the names that the people store gives, as it does for arrivals.
    SenderBook(std::span<const DeviceCard> devices, const People& people, std::span<const AgentEntry> agents,
               WallTime now);

    [[nodiscard]] std::optional<ParcelFrom> origin(QByteArrayView key) const;
    [[nodiscard]] SenderTrust trust(QByteArrayView key) const;

    /// Nothing when the file is missing or does not read.
    [[nodiscard]] static std::optional<SenderBook> load(const std::filesystem::path& file);
    /// Written whole, in one step; missing folders are made.
    void save(const std::filesystem::path& file) const;

    friend bool operator==(const SenderBook&, const SenderBook&) = default;
};

} // namespace plivok
