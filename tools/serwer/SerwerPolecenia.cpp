/*
 * Takes signed operator commands through their life inside the state document. post() checks and
 * stores a command; one that needs a second key stays "czeka" until cosign(), approve() or
 * reject() settles it or its time runs out. carryOut() is the single place where a command takes
 * effect, and it checks the data again because the team may have changed meanwhile. Commands
 * passed on while the relay was down wait as "przekazane" for retry(). Nothing here locks, so a
 * caller must keep the state to itself during a call.
 */
#include "tools/serwer/SerwerPolecenia.h"

#include "base/Base64Url.h"
#include "base/P256.h"
#include "base/Random.h"
#include "kit/console/ReruvuSigning.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>

namespace plivok::SerwerPolecenia {

namespace {

constexpr double lifetime = 86'400; // a waiting command lapses after a day
constexpr double window = 300;      // how far a command's time may be from the server's
// Put before the content when a signature is checked, so a signature over the bare content, or
// over another kind of statement, does not pass for a command.
constexpr std::string_view label = "reruvu v1 polecenie\n";

// These wait for a second person's signature, but only if someone else could give it; see
// secondKeyExists().
constexpr std::array twoKeyKinds = {"usun_konto", "usun_dowod", "zmien_limit", "dodaj_osobe", "zmien_role"};
// Carried out on the state itself, so they go through even while the relay is down.
constexpr std::array teamKinds = {"dodaj_osobe", "zmien_role", "odwolaj_klucz", "otworz_drzwi", "zamknij_drzwi"};
constexpr std::array teamRoles = {"wlasciciel", "administrator", "moderator", "obserwator"};

template <std::size_t N>
bool among(const std::array<const char*, N>& list, const std::string& value)
{
    return std::ranges::any_of(list, [&](const char* item) { return value == item; });
}

Outcome refuse(int status, const char* code)
{
    return {status, Doc{{"blad", code}}};
}

/// The screen whose full right a kind of command needs.
std::string screenOf(const std::string& kind)
{
    // The order of the tests matters: team kinds are settled first, and a kind with "nazw"
    // anywhere in it goes to "nazwy" before the endings and prefixes below are looked at. Whatever
    // matches nothing, such as "usun_dowod", falls to "zgloszenia".
    if (among(teamKinds, kind))
        return "zespol";
    if (kind == "usun_konto" || kind == "odlacz_urzadzenie")
        return "konta";
    if (kind.find("nazw") != std::string::npos)
        return "nazwy";
    if (kind == "zmien_limit" || kind == "odblokuj" || kind.starts_with("zablokuj_adres") || kind.ends_with("_kod")
        || kind == "wstrzymaj_kody" || kind == "sprzatnij_teraz")
        return "naduzycia";
    return "zgloszenia";
}

bool mayDo(const Doc& person, const std::string& kind)
{
    const auto rights = SerwerStan::rights(person["rola"].get<std::string>());
    const auto found = rights.find(screenOf(kind));
    // Only the full right "tak" allows a command; a lesser value, which is enough to read the
    // audit log in part, is not enough here.
    return found != rights.end() && *found == "tak";
}

std::optional<QByteArray> signatureOf(const std::string& text)
{
    auto bytes = Base64Url::decodeLenient(QString::fromStdString(text));
    if (!bytes || bytes->size() != P256::signatureSize)
        return std::nullopt;
    return bytes;
}

// A missing key and a value that is not a string both come back as an empty string, so callers
// need no type check of their own.
std::string text(const Doc& object, const char* key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Checks against the key stored for the person, never one sent along. A key or signature that
// can't be decoded counts as a failed check, not as an error.
bool signedBy(const Doc& person, const QByteArray& content, const std::string& signature)
{
    const auto pub = Base64Url::decodeLenient(QString::fromStdString(text(person, "klucz")));
    const auto raw = signatureOf(signature);
    if (!pub || !raw)
        return false;
    return P256::verify(*pub, QByteArray(label.data(), qsizetype(label.size())) + content, *raw);
}

bool hasText(const Doc& object, const char* key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string() && !found->get<std::string>().empty();
}

/// A delete names its account by one of the account's devices and by nothing else: a key beside it is
/// refused, as is a device that no account has.
bool namesOneAccount(const Context& context, const Doc& data)
{
    if (!data.is_object() || data.size() != 1 || !hasText(data, "urzadzenie") || !context.account)
        return false;
    const auto device = text(data, "urzadzenie");
    const auto account = context.account(device);
    if (!account)
        return false;
    const auto devices = account->value("urzadzenia", Doc::array());
    // The account found must itself list a device with exactly this name; a lookup that answered
    // for some other reason is not enough.
    return std::ranges::any_of(devices, [&](const Doc& one) { return text(one, "nazwa") == device; });
}

/// The command's data hold what doing it takes; team commands are checked against the team now.
bool wellFormed(Doc& state, const Context& context, const std::string& kind, const Doc& data)
{
    // Runs twice for each command that is carried out: in post(), where a failure is answered with
    // 400, and in carryOut(), where it makes the command "nieaktualne". carryOut() dereferences
    // the key and the operator without a test of its own, so the checks for those kinds must stay.
    if (kind == "usun_konto")
        return namesOneAccount(context, data);
    if (kind == "dodaj_osobe") {
        const auto role = text(data, "rola");
        return consoleKey(text(data, "klucz")) && hasText(data, "imie") && hasText(data, "urzadzenie")
               && among(teamRoles, role);
    }
    if (kind == "zmien_role")
        return SerwerStan::operatorWithId(state, text(data, "klucz_id")) && among(teamRoles, text(data, "rola"));
    if (kind == "odwolaj_klucz")
        return SerwerStan::operatorWithId(state, text(data, "klucz_id")) != nullptr;
    return true;
}

std::string describe(const std::string& kind, const Doc& data)
{
    if (kind == "dodaj_osobe")
        return "Dodaje " + text(data, "imie") + " (" + text(data, "rola") + ") do zespołu.";
    if (kind == "zmien_role")
        return "Klucz " + text(data, "klucz_id") + " dostaje rolę " + text(data, "rola") + ".";
    if (kind == "odwolaj_klucz")
        return "Odwołuje klucz " + text(data, "klucz_id") + ".";
    if (kind == "zamknij_drzwi")
        return "Zamyka drzwi.";
    if (kind == "otworz_drzwi")
        return "Otwiera drzwi.";
    // Other kinds list their data, strings bare and the rest as JSON: "zmien_limit" with a member
    // limit of 5 reads "Polecenie zmien_limit (limit: 5)."
    std::string about;
    for (const auto& [name, value] : data.items())
        about +=
            (about.empty() ? "" : ", ") + name + ": " + (value.is_string() ? value.get<std::string>() : value.dump());
    return "Polecenie " + kind + (about.empty() ? std::string() : " (" + about + ")") + ".";
}

// Drops the sessions for which `ends` says so, and also those whose key operatorWithId() no longer
// finds. erase() returns the next session, so the loop steps on only when it keeps one.
void endSessionsOf(Doc& state, const std::function<bool(const Doc& person)>& ends)
{
    auto& sessions = state["sesje"];
    for (auto it = sessions.begin(); it != sessions.end();) {
        const auto id = (*it)["klucz_id"].get<std::string>();
        Doc* person = SerwerStan::operatorWithId(state, id);
        if (!person || ends(*person))
            it = sessions.erase(it);
        else
            ++it;
    }
}

/// Does what the command says, and writes it into the audit log.
void carryOut(Doc& state, const Context& context, Doc& command)
{
    // Leaves the command in one of three states: "przekazane", "nieaktualne" or "wykonane". Only
    // the last is logged. A kind outside teamKinds has no branch of its own below, so with the
    // relay up it changes nothing in the state but its own record and the log.
    const auto kind = command["rodzaj"].get<std::string>();
    const auto& data = command["dane"];
    if (!among(teamKinds, kind) && context.relayDown) {
        command["stan"] = "przekazane"; // the relay will hear of it once it answers again
        return;
    }
    if (!wellFormed(state, context, kind, data)) {
        command["stan"] = "nieaktualne"; // the team changed while the command waited
        return;
    }
    if (kind == "dodaj_osobe") {
        const auto pub = *consoleKey(text(data, "klucz"));
        const auto id = reruvuKeyId(pub).toStdString();
        // Revoked operators stay in the list with odwolano set, so a revoked key can't be added a
        // second time either.
        if (std::ranges::any_of(state["operatorzy"], [&](const Doc& person) { return person["klucz_id"] == id; })) {
            command["stan"] = "nieaktualne";
            return;
        }
        // The key is encoded afresh from its decoded bytes, so the stored form does not depend on
        // how the sender wrote it.
        state["operatorzy"].push_back({{"klucz", Base64Url::encode(pub).toStdString()},
                                       {"klucz_id", id},
                                       {"imie", text(data, "imie")},
                                       {"rola", text(data, "rola")},
                                       {"urzadzenie", text(data, "urzadzenie")},
                                       {"dodano", context.now},
                                       {"dodal", command["autor"]}});
    } else if (kind == "zmien_role") {
        (*SerwerStan::operatorWithId(state, text(data, "klucz_id")))["rola"] = text(data, "rola");
    } else if (kind == "odwolaj_klucz") {
        (*SerwerStan::operatorWithId(state, text(data, "klucz_id")))["odwolano"] = context.now;
        endSessionsOf(state, [](const Doc&) { return false; }); // the revoked key's sessions go with it
    } else if (kind == "zamknij_drzwi") {
        state["drzwi"] = true;
        // Closing the door ends everyone's sessions except those of a "wlasciciel", who can still
        // open it again.
        endSessionsOf(state, [](const Doc& person) { return person["rola"] != "wlasciciel"; });
    } else if (kind == "otworz_drzwi") {
        state["drzwi"] = false;
    }
    command["stan"] = "wykonane";
    SerwerStan::log(state, context.key, context.now, command["autor_klucz"], command["autor"], "zmiana",
                    command["opis"]);
}

// The command as clients see it, without the fields kept for bookkeeping. tresc stays in, since a
// second signer has to sign those same bytes.
Doc record(const Doc& command)
{
    Doc wire = command;
    for (const char* inner : {"autor_klucz", "tresc_id", "dane"})
        wire.erase(inner);
    return wire;
}

// Nothing runs on a timer: a command lapses when it is next looked up or listed. One created at
// 1000 has wygasa 87400, still waits at 87399 and is "wygasle" at 87400. Settled commands are left
// alone.
void lapse(Doc& command, double now)
{
    if (command["stan"] == "czeka" && command["wygasa"].get<double>() <= now)
        command["stan"] = "wygasle";
}

// The pointer leads into the state's array, so it must not be used after something is added to or
// removed from polecenia.
Doc* commandWithId(Doc& state, const std::string& id, double now)
{
    for (auto& command : state["polecenia"])
        if (command["id"] == id) {
            lapse(command, now);
            return &command;
        }
    return nullptr;
}

/// Whether someone besides the author could give the second key.
bool secondKeyExists(Doc& state, const Doc& author, const std::string& kind)
{
    // Revoked people and the author don't count, and the other person needs the full right for
    // this kind, since cosign() would refuse anyone else.
    return std::ranges::any_of(state["operatorzy"], [&](const Doc& person) {
        return !person.contains("odwolano") && person["klucz_id"] != author["klucz_id"] && mayDo(person, kind);
    });
}

// Twelve random bytes make 16 Base64 characters, so an id is 17 characters long with its leading
// letter.
std::string newId()
{
    // Letters, digits, "-" and "_" only, and a letter first, so that it reads safely in a request path and
    // in a shell line.
    return "p" + Base64Url::encode(Random::bytes(12)).toStdString();
}

} // namespace

// Wider than what newId() makes, as it fixes neither the length nor the first letter: "a-1"
// passes, while "1a" and an empty id do not.
bool isCommandId(const std::string& id)
{
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z][A-Za-z0-9_-]*$"));
    return shape.match(QString::fromStdString(id)).hasMatch();
}

Outcome post(Doc& state, const Context& context, const Doc& author, const std::string& tresc, const std::string& podpis)
{
    const auto content = Base64Url::decodeLenient(QString::fromStdString(tresc));
    if (!content)
        return refuse(400, "zle");
    // Checked on the decoded bytes before they are parsed, so JSON from anyone but the author is
    // never interpreted.
    if (!signedBy(author, *content, podpis))
        return refuse(403, "podpis");
    // With exceptions off, broken JSON gives a value that is not an object, which the next check
    // refuses.
    const Doc body = Doc::parse(content->toStdString(), nullptr, false);
    static const QRegularExpression contentId(QStringLiteral("^[0-9a-f]{32}$"));
    // Each contains() has to come before the matching lookup, because reading a missing key of a
    // constant object is undefined.
    if (!body.is_object() || body.value("v", Doc()) != 1 || !body.contains("dane") || !body["dane"].is_object()
        || !hasText(body, "rodzaj") || !body.contains("powod") || !body["powod"].is_string() || !body.contains("czas")
        || !body["czas"].is_number() || !contentId.match(QString::fromStdString(text(body, "id"))).hasMatch())
        return refuse(400, "zle");
    // The command must be meant for this relay and be fresh. With the server at 10000, times from
    // 9700 to 10300 pass, both ends included.
    if (text(body, "serwer") != context.relay || std::abs(body["czas"].get<double>() - context.now) > window)
        return refuse(400, "zle");
    // Spaces around the reason don't count, so "  ab " has two characters and is refused.
    if (QString::fromStdString(text(body, "powod")).trimmed().size() < 3)
        return refuse(422, "powod");
    const auto kind = text(body, "rodzaj");
    if (!mayDo(author, kind))
        return refuse(403, "rola");
    // The author's own content id tells a repeat: sending the same signed content twice within the
    // time window gets 409 and is not done again. Commands in every state count, finished ones
    // too.
    if (std::ranges::any_of(state["polecenia"], [&](const Doc& c) { return c["tresc_id"] == body["id"]; }))
        return refuse(409, "jest");
    if (!wellFormed(state, context, kind, body["dane"]))
        return refuse(400, "zle");

    // Decided once and stored as wymaga. When nobody else could sign, the author's signature is
    // enough and the command is done at once, so a team of one is not stuck.
    const bool twoKeys = among(twoKeyKinds, kind) && secondKeyExists(state, author, kind);
    Doc command = {
        {"id", newId()},
        {"rodzaj", kind},
        {"opis", describe(kind, body["dane"])},
        {"stan", "czeka"},
        {"powod", body["powod"]},
        {"tresc", tresc},
        {"autor", author["imie"]},
        {"autor_klucz", author["klucz_id"]},
        {"podpisy", Doc::array({{{"klucz_id", author["klucz_id"]}, {"imie", author["imie"]}, {"at", context.now}}})},
        {"wymaga", twoKeys ? 2 : 1},
        {"utworzone", context.now},
        {"wygasa", context.now + lifetime},
        {"zatwierdzone_ssh", false},
        {"tresc_id", body["id"]},
        {"dane", body["dane"]}};
    // Done on the local command before it is stored, so the copy in the state already has its
    // final stan. It is stored whatever the outcome, which is how retry() finds one that was
    // passed on.
    if (!twoKeys)
        carryOut(state, context, command);
    state["polecenia"].push_back(command);
    return {200, record(command)};
}

Outcome cosign(Doc& state, const Context& context, const Doc& signer, const std::string& id, const std::string& podpis)
{
    Doc* command = commandWithId(state, id, context.now);
    if (!command)
        return refuse(404, "brak");
    // A command already settled or lapsed is answered with its record rather than an error, so a
    // late signer learns how it ended.
    if ((*command)["stan"] != "czeka")
        return {200, record(*command)};
    const auto kind = (*command)["rodzaj"].get<std::string>();
    if (!mayDo(signer, kind))
        return refuse(403, "rola");
    // The author's signature is in the list from the start, so this also keeps the author from
    // giving the second key.
    if (std::ranges::any_of((*command)["podpisy"], [&](const Doc& s) { return s["klucz_id"] == signer["klucz_id"]; }))
        return refuse(409, "jest");
    // The second person signs the same stored bytes as the author, so both signatures vouch for
    // identical content.
    const auto content = Base64Url::decodeLenient(QString::fromStdString((*command)["tresc"].get<std::string>()));
    if (!content || !signedBy(signer, *content, podpis))
        return refuse(403, "podpis");
    (*command)["podpisy"].push_back({{"klucz_id", signer["klucz_id"]}, {"imie", signer["imie"]}, {"at", context.now}});
    // The author counts as one, so with wymaga 2 the first cosigner completes the command.
    if ((*command)["podpisy"].size() >= (*command)["wymaga"].get<std::size_t>())
        carryOut(state, context, *command);
    return {200, record(*command)};
}

// Needs the right for the command's kind but no signature, and the author may withdraw a command
// this way too. Nothing is carried out, yet the rejection is logged under the name of whoever made
// it.
Outcome reject(Doc& state, const Context& context, const Doc& signer, const std::string& id)
{
    Doc* command = commandWithId(state, id, context.now);
    if (!command)
        return refuse(404, "brak");
    if ((*command)["stan"] != "czeka")
        return {200, record(*command)};
    if (!mayDo(signer, (*command)["rodzaj"].get<std::string>()))
        return refuse(403, "rola");
    (*command)["stan"] = "odrzucone";
    SerwerStan::log(state, context.key, context.now, signer["klucz_id"], signer["imie"], "zmiana",
                    "Odrzucone: " + (*command)["opis"].get<std::string>());
    return {200, record(*command)};
}

// Stands in for the missing signature: no signer is named, and zatwierdzone_ssh records why a
// command with fewer signatures than wymaga went ahead. Unlike cosign(), it answers 409 when the
// command no longer waits.
Outcome approve(Doc& state, const Context& context, const std::string& id)
{
    Doc* command = commandWithId(state, id, context.now);
    if (!command)
        return refuse(404, "brak");
    if ((*command)["stan"] != "czeka")
        return refuse(409, "jest");
    (*command)["zatwierdzone_ssh"] = true;
    // The outcome can still be "przekazane" or "nieaktualne", so the caller has to read stan from
    // the record and not rely on the 200.
    carryOut(state, context, *command);
    return {200, record(*command)};
}

// Goes through the commands in the order they were posted. Each is checked again, so a delete
// whose account has gone meanwhile ends as "nieaktualne".
void retry(Doc& state, const Context& context)
{
    if (context.relayDown)
        return;
    for (auto& command : state["polecenia"])
        if (command["stan"] == "przekazane")
            carryOut(state, context, command);
}

// Takes the state for writing because listing also marks commands whose time has run out, and
// those are then left out of the list.
Doc pending(Doc& state, double now)
{
    Doc list = Doc::array();
    for (auto& command : state["polecenia"]) {
        lapse(command, now);
        if (command["stan"] == "czeka")
            list.push_back(record(command));
    }
    return {{"polecenia", list}};
}

} // namespace plivok::SerwerPolecenia
