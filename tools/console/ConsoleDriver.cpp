/*
 * Turns lines of text into calls on the console model and reports what happens as JSON values. A
 * line goes through run, which splits it, has execute carry it out, lets settle wait for the
 * model's remaining work and then emits a closing "koniec" object. Apart from that, the
 * connections made in watch emit a "zmiana" object whenever the model signals a change, so the
 * changes a command causes come before its "koniec". A command fails by throwing; run turns the
 * exception into a "blad" field.
 */
#include "tools/console/ConsoleDriver.h"

#include "base/Base64Url.h"
#include "kit/console/ReruvuSigning.h"
#include "kit/console/RwJson.h"

#include <stdexcept>

namespace plivok {

namespace {

using namespace std::chrono_literals;

// JSON strings are UTF-8, which is what toStdString yields.
Json::Value text(const QString& value)
{
    return value.toStdString();
}

// An absent record becomes an explicit null, so the reader still finds the "wartosc" key and can
// tell "nothing there" from a line without a value.
template <class T>
Json::Value record(const std::optional<T>& value)
{
    return value ? Json::toValue(*value, rwJsonOptions()) : Json::Value(nullptr);
}

template <class T>
Json::Value records(const std::vector<T>& values)
{
    // Starts as an array, not as a default value, so that an empty list is written as [] and not
    // as null.
    auto list = Json::Value::array();
    for (const auto& value : values)
        list.push_back(Json::toValue(value, rwJsonOptions()));
    return list;
}

// Keeps "not set" (null) apart from "set to an empty text" ("").
Json::Value optionalText(const std::optional<QString>& value)
{
    return value ? text(*value) : Json::Value(nullptr);
}

// Gives null when there is no card; "wynik" within a card is null until it has a result. The
// card's opis and powodPodpowiedz are not reported.
Json::Value cardOf(const std::optional<ReruvuKarta>& karta)
{
    if (!karta)
        return nullptr;
    return {{"rodzaj", text(karta->rodzaj)},
            {"dane", karta->dane},
            {"tytul", text(karta->tytul)},
            {"powod", text(karta->powod)},
            {"zgloszenie", optionalText(karta->zgloszenie)},
            {"naKwit", optionalText(karta->naKwit)},
            {"dwaKlucze", karta->dwaKlucze},
            {"wynik", record(karta->wynik)}};
}

// A card as a screen would prepare it, from {"rodzaj", "dane", "tytul", "opis", "powod", "zgloszenie", "naKwit"}.
ReruvuKarta cardFrom(const QString& json)
{
    const auto value = Json::parse(json.toUtf8());
    if (!value.is_object())
        throw std::invalid_argument("a card is a JSON object");
    // A missing key and an explicit null both count as not given. Any other type than a string is
    // refused by name: {"powod": 5} fails with "powod is not a text".
    const auto textOf = [&](const char* key) -> std::optional<QString> {
        const auto found = value.find(key);
        if (found == value.end() || found->is_null())
            return std::nullopt;
        if (!found->is_string())
            throw std::invalid_argument(std::string(key) + " is not a text");
        return QString::fromStdString(found->get<std::string>());
    };
    ReruvuKarta card;
    card.rodzaj = textOf("rodzaj").value_or(QString());
    // Taken over as it stands, whatever its JSON type; without the key the card keeps its default.
    if (const auto dane = value.find("dane"); dane != value.end())
        card.dane = *dane;
    // Without a title the kind serves as one: {"rodzaj": "zmien_limit"} gives a card titled
    // "zmien_limit".
    card.tytul = textOf("tytul").value_or(card.rodzaj);
    card.opis = textOf("opis").value_or(QString());
    card.powod = textOf("powod").value_or(QString());
    card.powodPodpowiedz = card.powod;
    card.zgloszenie = textOf("zgloszenie");
    card.naKwit = textOf("naKwit");
    // Worked out from the kind, so rodzaj must be set by now; a "dwaKlucze" in the input has no
    // effect.
    card.dwaKlucze = isTwoKeyKind(card.rodzaj);
    return card;
}

} // namespace

ConsoleDriver::ConsoleDriver(Reruvu& model, Clock& clock, Out out) : model_(model), clock_(clock), out_(std::move(out))
{
    // Connected from the start, before a command can run. The state the model already has is not
    // reported, only changes from here on.
    watch();
}

void ConsoleDriver::watch()
{
    // The value is computed when the signal arrives, so the line carries the state after the
    // change. The connection belongs to the model and ends with it, yet the slot uses this
    // driver's out_, so the driver must last as long as the model can signal.
    const auto tell = [this](auto signal, const char* name, std::function<Json::Value()> value) {
        QObject::connect(&model_, signal, &model_,
                         [this, name, value] { out_({{"zmiana", name}, {"wartosc", value()}}); });
    };
    // A reference to the model itself, so the lambdas that capture it stay valid after this method
    // returns.
    const auto& m = model_;
    // The return type is spelled out because none can be deduced from a braced list; the same goes
    // for the other lambdas that return one.
    tell(&Reruvu::stanChanged, "stan",
         [&m]() -> Json::Value { return {{"stan", text(m.stan().name())}, {"powod", text(m.stan().powod)}}; });
    tell(&Reruvu::ekranChanged, "ekran", [&m] { return text(ReruvuEkrany::rawName(m.ekran())); });
    tell(&Reruvu::okresyChanged, "okresy", [&m] {
        auto okresy = Json::Value::object();
        for (const auto& [ekran, okres] : m.okresy())
            okresy[ReruvuEkrany::rawName(ekran).toStdString()] = okres.toStdString();
        return okresy;
    });
    // Only public parts are written: the id, derived from the public key, the public key itself in
    // Base64url, and the programowy flag.
    tell(&Reruvu::kluczChanged, "klucz", [&m]() -> Json::Value {
        if (!m.klucz())
            return nullptr;
        return {{"id", text(reruvuKeyId(m.klucz()->pub()))},
                {"pub", text(Base64Url::encode(m.klucz()->pub()))},
                {"programowy", m.klucz()->programowy()}};
    });
    tell(&Reruvu::serwerChanged, "serwer",
         [&m] { return m.serwer() ? text(m.serwer()->url.text()) : Json::Value(nullptr); });
    tell(&Reruvu::jaChanged, "ja", [&m] { return record(m.ja()); });
    tell(&Reruvu::prawaChanged, "prawa", [&m] {
        auto prawa = Json::Value::object();
        for (const auto& [ekran, prawo] : m.prawa())
            prawa[ekran.toStdString()] = prawo.toStdString();
        return prawa;
    });
    tell(&Reruvu::adresPlivuChanged, "adresPlivu", [&m] { return text(m.adresPlivu()); });
    tell(&Reruvu::pulsChanged, "puls", [&m] { return record(m.puls()); });
    tell(&Reruvu::terazChanged, "teraz", [&m] { return record(m.teraz()); });
    tell(&Reruvu::ruchChanged, "ruch", [&m] { return record(m.ruch()); });
    tell(&Reruvu::maszynaChanged, "maszyna", [&m] { return record(m.maszyna()); });
    tell(&Reruvu::kontoChanged, "konto", [&m] { return record(m.konto()); });
    tell(&Reruvu::nazwyChanged, "nazwy", [&m] { return record(m.nazwy()); });
    tell(&Reruvu::nazwaChanged, "nazwa", [&m] { return record(m.nazwa()); });
    tell(&Reruvu::odczytListyChanged, "odczytListy", [&m] { return Json::Value(m.odczytListy()); });
    tell(&Reruvu::odczytNazwyChanged, "odczytNazwy", [&m] { return Json::Value(m.odczytNazwy()); });
    tell(&Reruvu::zgloszeniaChanged, "zgloszenia", [&m] { return record(m.zgloszenia()); });
    tell(&Reruvu::naduzyciaChanged, "naduzycia", [&m] { return record(m.naduzycia()); });
    tell(&Reruvu::zespolChanged, "zespol", [&m] { return record(m.zespol()); });
    tell(&Reruvu::dziennikChanged, "dziennik", [&m] { return records(m.dziennik()); });
    tell(&Reruvu::dziennikIleChanged, "dziennikIle", [&m] { return Json::Value(m.dziennikIle()); });
    tell(&Reruvu::lancuchChanged, "lancuch", [&m]() -> Json::Value {
        const auto& lancuch = m.lancuch();
        return {{"stan", text(lancuch.name())}, {"ile", lancuch.ile}, {"tekst", text(lancuch.tekst)}};
    });
    tell(&Reruvu::poleceniaChanged, "polecenia", [&m] { return records(m.polecenia()); });
    tell(&Reruvu::komunikatChanged, "komunikat", [&m] { return optionalText(m.komunikat()); });
    tell(&Reruvu::kartaChanged, "karta", [&m] { return cardOf(m.karta()); });
    tell(&Reruvu::trwaChanged, "trwa", [&m] { return Json::Value(m.trwa()); });
    // Only whether there is a client, not anything about it.
    tell(&Reruvu::klientChanged, "klient", [&m] { return Json::Value(bool(m.klient())); });
    tell(&Reruvu::propozycjaChanged, "propozycja",
         [&m] { return m.propozycja() ? text(m.propozycja()->url.text()) : Json::Value(nullptr); });
    tell(&Reruvu::tyknieciaChanged, "tykniecia", [&m] { return Json::Value(m.tykniecia()); });
    tell(&Reruvu::dziennikFiltrChanged, "dziennikFiltr", [&m] { return optionalText(m.dziennikFiltr()); });
}

// The line is taken by value, so the coroutine keeps its own copy across suspensions. A blank line
// produces nothing, not even a "koniec", so a caller mustn't wait for one.
Task<void> ConsoleDriver::run(QString line)
{
    line = line.trimmed();
    if (line.isEmpty())
        co_return;
    // Only the first space divides: "filter  a b" becomes the command "filter" and the rest "a b".
    // Without a space the rest is empty.
    const auto space = line.indexOf(u' ');
    const auto command = space < 0 ? line : line.left(space);
    const auto rest = space < 0 ? QString() : line.mid(space + 1).trimmed();
    // Kept outside the try block because co_await is not allowed inside a catch handler, and a
    // failed command must wait for the model too.
    std::optional<std::string> failure;
    try {
        co_await execute(command, rest);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    // This must come before the closing object: otherwise changes from work still running would
    // appear after "koniec" and seem to belong to the next command.
    co_await settle();
    Json::Value done = {{"koniec", text(command)}};
    if (failure)
        done["blad"] = *failure;
    out_(done);
}

// Polls on the driver's clock and has no limit of its own; it returns at once when the model is
// idle.
Task<void> ConsoleDriver::settle()
{
    while (model_.working() > 0)
        co_await clock_.sleep(10ms);
}

// Searches only the list the model holds now, so a command that came to the server since the last
// load is not found. It returns a reference, not a copy, to be used before the list changes. An
// unknown id throws and so ends up in "blad".
const RwPolecenie& ConsoleDriver::pending(const QString& id) const
{
    for (const auto& polecenie : model_.polecenia())
        if (polecenie.id == id)
            return polecenie;
    throw std::invalid_argument("no such command waits: " + id.toStdString());
}

// The number of words is part of several conditions, so a known command with the wrong count falls
// through to the last branch: "name" alone fails with "unknown command: name".
Task<void> ConsoleDriver::execute(const QString& command, const QString& rest)
{
    const auto words = rest.split(u' ', Qt::SkipEmptyParts);
    if (command == u"wait") {
        // Only the model's own work, which every command waits for.
    } else if (command == u"key") {
        co_await model_.makeKey();
    } else if (command == u"retry") {
        co_await model_.retryKey();
    } else if (command == u"open") {
        // The loop below waits at most 1500 rounds of 20 ms, which is 30 seconds on clock_; run's
        // settle then waits for whatever is still going on.
        co_await model_.open();
        // The login starts the pulse and the chain check on the model's own tasks; the command ends once
        // they have, so that its lines tell what the opening came to, however slow the machine.
        for (int waited = 0; model_.working() > 0 && waited < 1500; ++waited)
            co_await clock_.sleep(std::chrono::milliseconds{20});
    } else if (command == u"close") {
        model_.close(rest);
    } else if (command == u"select") {
        const auto ekran = ReruvuEkrany::fromRawName(rest);
        if (!ekran)
            throw std::invalid_argument("no such screen: " + rest.toStdString());
        model_.select(*ekran);
    } else if (command == u"period") {
        model_.setPeriod(rest);
    } else if (command == u"refresh") {
        co_await model_.refresh(false);
    } else if (command == u"live") {
        co_await model_.refreshLive();
    } else if (command == u"account" && words.size() >= 2) {
        // The first word is the account and everything after it one text, inner spaces included:
        // "K lost phone" gives "K" and "lost phone". Cutting by length works because rest is
        // already trimmed and so begins with that word.
        co_await model_.lookUpAccount(words[0], rest.mid(words[0].size()).trimmed());
    } else if (command == u"name" && words.size() == 1) {
        co_await model_.lookUpName(words[0]);
    } else if (command == u"names" && words.size() == 1) {
        co_await model_.loadNames(words[0]);
    } else if (command == u"reports" && words.size() == 1) {
        co_await model_.loadReports(words[0]);
    } else if (command == u"filter") {
        // The filter is set first, so that the refresh runs with it in place; an empty rest passes
        // an empty text.
        model_.setDziennikFiltrText(rest);
        co_await model_.refresh(false);
    } else if (command == u"chain") {
        co_await model_.checkChain();
    } else if (command == u"send") {
        // sendCommand takes no argument, so the card has to be in the model first. cardFrom throws
        // before setKarta is reached, so malformed input leaves the current card in place.
        model_.setKarta(cardFrom(rest));
        co_await model_.sendCommand();
    } else if (command == u"cosign" && words.size() == 1) {
        co_await model_.cosign(pending(words[0]));
    } else if (command == u"reject" && words.size() == 1) {
        co_await model_.reject(pending(words[0]));
    } else if (command == u"signed" && words.size() == 1) {
        // An answer to a question and not a change, so the line has neither "zmiana" nor
        // "wartosc"; "tresc" is null when signedContent gives no text.
        out_({{"tresc", optionalText(Reruvu::signedContent(pending(words[0])))}});
    } else {
        throw std::invalid_argument("unknown command: " + command.toStdString());
    }
}

} // namespace plivok
