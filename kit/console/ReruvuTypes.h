#pragma once

#include "base/Clock.h"
#include "base/Json.h"
#include "kit/console/RwPolecenie.h"

#include <QString>
#include <QUuid>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace plivok {

/// The console's nine screens. Their raw names also key the operator's rights and the chosen periods.
enum class ReruvuEkran { teraz, ruch, maszyna, konta, nazwy, zgloszenia, naduzycia, dziennik, zespol };

namespace ReruvuEkrany {

/// Every screen, in the order of the sidebar.
inline constexpr std::array all = {ReruvuEkran::teraz,     ReruvuEkran::ruch,     ReruvuEkran::maszyna,
                                   ReruvuEkran::konta,     ReruvuEkran::nazwy,    ReruvuEkran::zgloszenia,
                                   ReruvuEkran::naduzycia, ReruvuEkran::dziennik, ReruvuEkran::zespol};

[[nodiscard]] QString rawName(ReruvuEkran ekran);
/// The screen of a raw name, exactly as written; nothing for any other text.
[[nodiscard]] std::optional<ReruvuEkran> fromRawName(QStringView name);
/// The localized title.
[[nodiscard]] QString title(ReruvuEkran ekran);
/// The name of the screen's symbol.
[[nodiscard]] QString icon(ReruvuEkran ekran);

} // namespace ReruvuEkrany

/// Where the console's session stands.
struct ReruvuStan {
    enum class Kind {
        zamkniety,  ///< key and server are set and no session is open; `powod` says why the last one ended
        bezKlucza,  ///< this computer has no operator key
        bezSerwera, ///< the key exists, no server is set
        otwiera,    ///< a login is under way; also while start() reads what is stored
        otwarty,    ///< a session is open
        /// a key may be stored but could not be read (a locked or absent keyring, a chip that does not
        /// answer); `powod` says why. Never taken for bezKlucza, so no key is made over it.
        kluczNieczytelny,
    };
    /// What is stored is being read: nothing is offered until then.
    Kind kind = Kind::otwiera;
    /// For zamkniety, possibly empty; for kluczNieczytelny, why the key could not be read.
    QString powod;
    /// For zamkniety: the last login failed because the server does not know this computer's key, which
    /// has yet to reach the server's owner.
    bool kluczNieznany = false;
    /// For zamkniety: the last login failed on a wrong PIN or passphrase, or while the chip holds the key
    /// back after too many: a new key may take this one's place on the operator's word.
    bool sekretOdrzucony = false;

    [[nodiscard]] static ReruvuStan zamkniety(QString powod) { return {Kind::zamkniety, std::move(powod)}; }
    [[nodiscard]] QString name() const;

    friend bool operator==(const ReruvuStan&, const ReruvuStan&) = default;
};

/// The verdict of the last audit-chain check.
struct ReruvuLancuch {
    enum class Kind {
        niesprawdzony, ///< no check has ended since this server was taken
        caly,          ///< whole up to entry `ile`, checked at `kiedy`
        zly,           ///< broken; `tekst` says where
    };
    Kind kind = Kind::niesprawdzony;
    std::int64_t ile = 0;
    WallTime kiedy{};
    QString tekst;

    [[nodiscard]] static ReruvuLancuch caly(std::int64_t ile, WallTime kiedy) { return {Kind::caly, ile, kiedy, {}}; }
    [[nodiscard]] static ReruvuLancuch zly(QString tekst) { return {Kind::zly, 0, {}, std::move(tekst)}; }
    [[nodiscard]] QString name() const;

    friend bool operator==(const ReruvuLancuch&, const ReruvuLancuch&) = default;
};

/// A moderation command as a screen prepares it and the command card completes, signs and sends it.
struct ReruvuKarta {
    QUuid id = QUuid::createUuid();
    QString rodzaj;
    /// The command's data; a JSON object.
    Json::Value dane = Json::Value::object();
    QString tytul;
    QString opis;
    QString powodPodpowiedz;
    /// The operator's reason, sent exactly as typed.
    QString powod;
    std::optional<QString> zgloszenie;
    bool dwaKlucze = false;
    /// What the reporter's receipt says, where the command sends one.
    std::optional<QString> naKwit;
    std::vector<QString> zdania;
    /// The server's answer, once the command was sent.
    std::optional<RwPolecenie> wynik;
    /// Why the report the command was about is still open, when closing it after the command failed.
    std::optional<QString> zgloszenieOtwarte;
};

/// The command kinds that need a second administrator's key.
[[nodiscard]] bool isTwoKeyKind(QStringView rodzaj);

/// A receipt text as it may go to a reporter: trimmed, and nothing when empty or over 200 characters.
[[nodiscard]] std::optional<QString> rwReceiptText(const QString& naKwit);

} // namespace plivok
