#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <string_view>
#include <utility>

namespace plivok {

/// Names shared by both ends of the local link: the DNS-SD type, the pre-shared-key identities and
/// the keys of the advertised TXT record.
namespace PlivService {

inline constexpr std::string_view serviceType = "_vesmarick._tcp";
/// The identity of the first-generation pairing key, the one key bound to no device id.
inline constexpr std::string_view legacyIdentity = "pl.vesmarick.v1";
/// Followed directly by a device or invitation id, it makes every other identity.
inline constexpr std::string_view identityPrefix = "pl.vesmarick.v2/";

inline constexpr std::string_view txtID = "id";
inline constexpr std::string_view txtMac = "mac";
inline constexpr std::string_view txtForm = "form";
inline constexpr std::string_view txtHold = "hold";
inline constexpr std::string_view txtCap = "cap";

[[nodiscard]] inline QByteArray legacyIdentityBytes()
{
    return QByteArray(legacyIdentity.data(), qsizetype(legacyIdentity.size()));
}

} // namespace PlivService

/// How the Mac is built, as its advertisement tells the phone.
enum class MacForm { laptop, desktop };

constexpr auto rawValues(MacForm)
{
    using namespace std::string_view_literals;
    return std::array{std::pair{MacForm::laptop, "laptop"sv}, std::pair{MacForm::desktop, "desktop"sv}};
}

} // namespace plivok
