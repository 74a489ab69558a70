#pragma once

#include "base/Json.h"
#include "base/ReferenceTime.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace plivok {

/// Which notification service environment a device token belongs to.
enum class PushEnvironment { sandbox, production };

constexpr auto rawValues(PushEnvironment)
{
    return std::array{std::pair{PushEnvironment::sandbox, std::string_view{"sandbox"}},
                      std::pair{PushEnvironment::production, std::string_view{"production"}}};
}

enum class PushKind { alert, background, activity };

constexpr auto rawValues(PushKind)
{
    return std::array{std::pair{PushKind::alert, std::string_view{"alert"}},
                      std::pair{PushKind::background, std::string_view{"background"}},
                      std::pair{PushKind::activity, std::string_view{"activity"}}};
}

/// A phone's registration for remote notifications with the relay. This desktop registers for none;
/// the record is kept for the phone's side of the shared code.
struct PushRegistration {
    /// The longest a registration counts as current: seven days.
    static constexpr double maxAgeSeconds = 604'800;

    /// The device token in lower-case hex.
    QString token;
    PushEnvironment environment = PushEnvironment::production;
    PushKind kind = PushKind::background;
    /// The relay's handle for this registration.
    QString handle;
    ReferenceTime registeredAt;

    /// Every byte as two lower-case hex digits.
    [[nodiscard]] static QString hexToken(QByteArrayView bytes);
    /// The environment named by an embedded provisioning profile; production unless it plainly says
    /// "development".
    [[nodiscard]] static PushEnvironment environmentFromProfile(const std::optional<QByteArray>& profile);

    /// True while the registration is for this token, environment and kind and less than seven days
    /// old; never when it was made after `now`.
    [[nodiscard]] bool isCurrent(const QString& token, PushEnvironment environment, PushKind kind,
                                 ReferenceTime now) const;

    /// The alert for a parcel that waits, after the sender's own wording.
    [[nodiscard]] static QString waitingText(const QString& sender);

    static auto json()
    {
        return Json::fields(Json::field("token", &PushRegistration::token),
                            Json::field("environment", &PushRegistration::environment),
                            Json::field("kind", &PushRegistration::kind).orDefault(PushKind::background),
                            Json::field("handle", &PushRegistration::handle),
                            Json::field("registeredAt", &PushRegistration::registeredAt));
    }

    friend bool operator==(const PushRegistration&, const PushRegistration&) = default;
};

} // namespace plivok
