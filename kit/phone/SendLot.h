#pragma once

#include "base/Json.h"
#include "base/RawValue.h"
#include "kit/identity/DeviceKind.h"

#include <QHashFunctions>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace plivok {

/// One outgoing batch as the phone follows it: what goes where, fixed when sending starts, and how far it
/// has got, a small state that changes as it moves on. Both are JSON records, so each can be stored or
/// handed to another process as it is. All of it is pure and may be called from any thread.
struct SendLot {
    enum class Route { mac, device, person, code };
    enum class Phase { preparing, sending, waiting, delivered, received, rejected, failed, ready };

    struct State {
        Phase phase = Phase::preparing;
        /// The part already sent, 0 to 1, while sending.
        std::optional<double> fraction;
        /// Why it failed, shown instead of the usual words.
        std::optional<QString> note;

        /// Every phase after waiting: nothing more will happen to the batch.
        [[nodiscard]] bool isFinished() const;
        [[nodiscard]] bool isSuccess() const;

        static auto json()
        {
            return Json::fields(Json::field("phase", &State::phase), Json::field("fraction", &State::fraction),
                                Json::field("note", &State::note));
        }
        friend bool operator==(const State&, const State&) = default;
    };

    QString job;
    Route route = Route::mac;
    /// The recipient as shown.
    QString to;
    std::optional<QString> letter;
    /// The name of the recipient device's symbol.
    std::optional<QString> symbol;
    /// What is being sent, as shown.
    QString what;
    std::optional<QString> excerpt;
    /// A reference to a thumbnail, in whatever form the caller keeps it.
    std::optional<QString> thumbnail;
    std::optional<QString> code;
    std::optional<QString> from;

    static auto json()
    {
        return Json::fields(Json::field("job", &SendLot::job), Json::field("route", &SendLot::route),
                            Json::field("to", &SendLot::to), Json::field("letter", &SendLot::letter),
                            Json::field("symbol", &SendLot::symbol), Json::field("what", &SendLot::what),
                            Json::field("excerpt", &SendLot::excerpt), Json::field("thumbnail", &SendLot::thumbnail),
                            Json::field("code", &SendLot::code), Json::field("from", &SendLot::from));
    }
    friend bool operator==(const SendLot&, const SendLot&) = default;

    /// The status line of a state in the interface language; `plain` leaves the percentage out.
    [[nodiscard]] static QString statusText(const State& state, bool plain = false);

    /// The first letter of the name, upper-cased (which may make it longer, as ß does); "?" when it has none.
    [[nodiscard]] static QString letterFrom(const QString& name);
    /// The first character after the white space at the start, upper-cased; nothing for a blank text.
    [[nodiscard]] static std::optional<QString> initialOf(const QString& text);
    /// The name of the symbol drawn for a device of this kind.
    [[nodiscard]] static QString symbolFor(DeviceKind kind);
    /// The text on one line, white space folded to single spaces, cut to at most 80 characters with "…".
    [[nodiscard]] static QString excerptOf(const QString& text);

    [[nodiscard]] static QString throwJob(const QUuid& id);
    [[nodiscard]] static QString parcelJob(const QUuid& id);
    [[nodiscard]] static QString codeJob(const QString& code);
    /// The parcel's id in a parcel's job; nothing for any other job.
    [[nodiscard]] static std::optional<QUuid> parcelID(const QString& job);
};

constexpr auto rawValues(SendLot::Route)
{
    using namespace std::string_view_literals;
    return std::array{
        std::pair{SendLot::Route::mac, "mac"sv},
        std::pair{SendLot::Route::device, "device"sv},
        std::pair{SendLot::Route::person, "person"sv},
        std::pair{SendLot::Route::code, "code"sv},
    };
}

constexpr auto rawValues(SendLot::Phase)
{
    using namespace std::string_view_literals;
    return std::array{
        std::pair{SendLot::Phase::preparing, "preparing"sv}, std::pair{SendLot::Phase::sending, "sending"sv},
        std::pair{SendLot::Phase::waiting, "waiting"sv},     std::pair{SendLot::Phase::delivered, "delivered"sv},
        std::pair{SendLot::Phase::received, "received"sv},   std::pair{SendLot::Phase::rejected, "rejected"sv},
        std::pair{SendLot::Phase::failed, "failed"sv},       std::pair{SendLot::Phase::ready, "ready"sv},
    };
}

inline size_t qHash(SendLot::Route route, size_t seed = 0)
{
    return qHash(rawText(route), seed);
}

inline size_t qHash(SendLot::Phase phase, size_t seed = 0)
{
    return qHash(rawText(phase), seed);
}

size_t qHash(const SendLot::State& state, size_t seed = 0);
size_t qHash(const SendLot& lot, size_t seed = 0);

} // namespace plivok
