#pragma once

#include "capsules/HangingAsk.h"

#include <QString>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

namespace plivok {

/// The requests an asked device holds, at most one per asking device, and the ids of those that are
/// finished, so that a request seen again is known. A plain value: its owner keeps it, changes it one
/// call at a time and saves it when it wants it kept. Nothing here reads a clock or fails.
struct AskShelf {
    static constexpr std::size_t maxAsks = 12;
    static constexpr std::size_t maxClosed = 200;

    /// What became of an arriving request.
    struct Arrival {
        enum class Case { replaced, hung, duplicate, stale };
        Case which;
        /// The older request of the same device that the new one pushed aside.
        std::optional<HangingAsk> replaced;

        friend bool operator==(const Arrival&, const Arrival&) = default;
    };

    /// New requests at the end; a replacement takes the place of the one it replaces.
    std::vector<HangingAsk> asks;
    /// Finished ids in the order they finished, without repeats; the oldest are forgotten first.
    std::vector<QString> closed;

    /// Hangs the request unless it is known or late; the newest request of a device wins.
    Arrival merge(const HangingAsk& ask, ReferenceTime now);
    /// Removes the request and closes its id; nothing when it is not on the shelf.
    std::optional<HangingAsk> take(const QString& id);
    /// Removes and closes every request whose deadline has come, and gives them in shelf order.
    std::vector<HangingAsk> expire(ReferenceTime now);
    void close(const QString& id);

    /// The first request still waiting; expired ones that are still on the shelf are passed over.
    [[nodiscard]] std::optional<HangingAsk> current(ReferenceTime now) const;
    /// How many more requests still wait behind the current one.
    [[nodiscard]] std::size_t waitingBehind(ReferenceTime now) const;
    [[nodiscard]] std::optional<HangingAsk> ask(const QString& id) const;
    [[nodiscard]] bool isClosed(const QString& id) const;
    /// The earliest deadline on the shelf, expired ones included.
    [[nodiscard]] std::optional<ReferenceTime> nextDeadline() const;

    /// An empty shelf when the file is missing or damaged.
    [[nodiscard]] static AskShelf load(const std::filesystem::path& file);
    /// Replaces the file as a whole; a failure leaves the old one and is not reported.
    void save(const std::filesystem::path& file) const;

    static auto json()
    {
        return Json::fields(Json::field("asks", &AskShelf::asks), Json::field("closed", &AskShelf::closed));
    }

    friend bool operator==(const AskShelf&, const AskShelf&) = default;
};

} // namespace plivok
