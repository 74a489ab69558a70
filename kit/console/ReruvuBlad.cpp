/*
 * Turns failures of console requests into typed errors, and errors into the Polish sentences the
 * user reads. A ReruvuBlad is made from a bare case or through siec and inny, which attach a
 * description or a status; all of them end in the private constructor, which also builds the
 * English-prefixed what() text. A server's code becomes a case through a lookup table. For
 * display, reruvuErrorText rethrows the held exception to learn its type and hands it to the
 * matching textOf overload.
 */
#include "kit/console/ReruvuBlad.h"

#include "base/Strings.h"
#include "kit/console/OperatorKey.h"

#include <array>
#include <utility>

namespace plivok {

namespace {

using Case = ReruvuBlad::Case;

// Holds just the cases a server code can name: a code spelled "siec", "inny", "nieMa",
// "podpisSerwera" or "przerwane" finds no match. The size must follow the list, since a slot left
// without an initializer would hold an empty view paired with the enum's first case, and an empty
// code would then match it.
constexpr std::array<std::pair<QStringView, Case>, 9> codes = {{
    {u"zamkniete", Case::zamkniete},
    {u"drzwi", Case::drzwi},
    {u"rola", Case::rola},
    {u"brak", Case::brak},
    {u"jest", Case::jest},
    {u"powod", Case::powod},
    {u"podpis", Case::podpis},
    {u"zle", Case::zle},
    {u"serwer", Case::serwer},
}};

// The switch has no default, so a compiler that checks enum switches can point out a case added
// without a name.
const char* nameOf(Case which)
{
    switch (which) {
    case Case::siec:
        return "siec";
    case Case::inny:
        return "inny";
    case Case::nieMa:
        return "nieMa";
    case Case::zamkniete:
        return "zamkniete";
    case Case::drzwi:
        return "drzwi";
    case Case::rola:
        return "rola";
    case Case::brak:
        return "brak";
    case Case::jest:
        return "jest";
    case Case::powod:
        return "powod";
    case Case::podpis:
        return "podpis";
    case Case::zle:
        return "zle";
    case Case::serwer:
        return "serwer";
    case Case::podpisSerwera:
        return "podpisSerwera";
    case Case::przerwane:
        return "przerwane";
    }
    return "unknown";
}

QString textOf(const KluczBlad& error)
{
    switch (error.which()) {
    case KluczBlad::Case::brakSecureEnclave:
        return tx("Ten Mac nie ma Secure Enclave.");
    case KluczBlad::Case::odmowa:
    case KluczBlad::Case::wycofany:
        return {}; // a cancelled prompt needs no words, nor one that went with its session
    case KluczBlad::Case::uszkodzony:
        return tx("Coś poszło nie tak.");
    case KluczBlad::Case::uniewazniony:
        return tx("Odciski palców na tym Macu się zmieniły i\u00A0klucz Reruvu przestał działać. Potrzebny jest "
                  "nowy klucz dodany na serwerze.");
    case KluczBlad::Case::nieczytelny:
        return tx("Nie mogę odczytać klucza Reruvu, bo pęk kluczy jest zablokowany albo nie odpowiada. Odblokuj "
                  "go i\u00A0spróbuj jeszcze raz.");
    case KluczBlad::Case::zlySekret:
        return tx("Ten PIN albo to hasło nie pasuje do klucza Reruvu. Spróbuj jeszcze raz.");
    case KluczBlad::Case::zablokowany:
        return tx("Po zbyt wielu złych PIN-ach układ bezpieczeństwa na jakiś czas wstrzymał klucz Reruvu. Spróbuj "
                  "później.");
    case KluczBlad::Case::zapisany:
        return tx("Na tym Macu jest już zapisany klucz Reruvu. Nowy nie zastąpi go, bo tylko tamten zna serwer.");
    case KluczBlad::Case::niePasuje:
        return tx("Zapisany klucz Reruvu nie daje się wczytać: zapis jest uszkodzony albo układ TPM już go nie zna. "
                  "Nowy klucz zajmie jego miejsce dopiero wtedy, gdy o to poprosisz, i\u00A0trzeba go będzie dodać "
                  "na serwerze.");
    }
    return tx("Coś poszło nie tak.");
}

// `login` changes the sentence for nieMa alone. The description of siec and the status of inny
// don't appear in the sentences; callers who need them read text() and status().
QString textOf(const ReruvuBlad& error, bool login)
{
    switch (error.which()) {
    case Case::siec:
        return tx("Brak połączenia z serwerem.");
    case Case::nieMa:
        return login ? tx("Serwer nie zna klucza tego Maca.") : tx("Nie ma tego na serwerze.");
    case Case::zamkniete:
        return tx("Sesja się skończyła.");
    case Case::drzwi:
        return tx("Drzwi są zamknięte: wchodzą tylko klucze właściciela.");
    case Case::rola:
        return tx("Twoja rola tego nie obejmuje.");
    case Case::jest:
        return tx("To polecenie już jest.");
    case Case::podpis:
        return tx("Podpis się nie zgadza.");
    case Case::serwer:
        return tx("Serwer Plivoka nie odpowiada.");
    case Case::podpisSerwera:
        return tx("Odpowiedź bez podpisu serwera. Nic nie zostało pokazane.");
    case Case::inny:
    case Case::brak:
    case Case::powod:
    case Case::zle:
    case Case::przerwane:
        return tx("Serwer odpowiedział błędem.");
    }
    return tx("Serwer odpowiedział błędem.");
}

} // namespace

// With Case::inny this leaves the status at 0, so what() reads "console: inny 0"; the inny factory
// is the way to keep a real status.
ReruvuBlad::ReruvuBlad(Case which) : ReruvuBlad(which, {}, 0) {}

// what_ derives from the case and status alone, which is why operator== can leave it out. The
// description isn't part of it.
ReruvuBlad::ReruvuBlad(Case which, QString text, int status)
    : which_(which), text_(std::move(text)), status_(status), what_(std::string("console: ") + nameOf(which))
{
    // For example, inny(503) gives "console: inny 503", and inny(-1) gives "console: inny -1".
    if (which_ == Case::inny)
        what_ += " " + std::to_string(status_);
}

ReruvuBlad ReruvuBlad::siec(QString description)
{
    return {Case::siec, std::move(description), 0};
}

ReruvuBlad ReruvuBlad::inny(int status)
{
    return {Case::inny, {}, status};
}

// The match is exact and case-sensitive: "rola" gives Case::rola, while "Rola" gives nothing.
std::optional<ReruvuBlad::Case> ReruvuBlad::fromCode(QStringView code)
{
    for (const auto& [text, which] : codes)
        if (text == code)
            return which;
    return std::nullopt;
}

QString reruvuErrorText(const std::exception_ptr& error, bool login)
{
    try {
        // Rethrowing a null exception_ptr is undefined behaviour, so a null one skips the throw
        // and gets the general sentence below, as does an exception of a foreign type.
        if (error)
            std::rethrow_exception(error);
    } catch (const ReruvuBlad& blad) {
        return textOf(blad, login);
    } catch (const KluczBlad& blad) {
        return textOf(blad);
    } catch (...) {
    }
    return tx("Coś poszło nie tak.");
}

} // namespace plivok
