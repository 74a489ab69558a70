/*
 * Answers the console's HTTP requests on loopback with signed JSON. Each request goes from serve()
 * to handle(), which checks its form, time and nonce, then to login() or session(), which check
 * its signature against the operator's key or the session's own; session() passes on to route(),
 * and that to read() for the sample records. serve() then signs what comes back, applies the
 * faults a test has set and sends it. Operators, sessions and the log live in stan_ and are
 * reached through with(), while lock_ guards the nonces and the last answers. start() must run
 * before url() or link() can name the port.
 */
#include "tools/serwer/StandInSerwer.h"

#include "base/Base64Url.h"
#include "base/P256.h"
#include "base/Random.h"
#include "kit/console/ReruvuSigning.h"
#include "tools/serwer/SerwerDziennik.h"
#include "tools/serwer/SerwerPolecenia.h"
#include "tools/serwer/SerwerQuery.h"

#include <httplib.h>

#include <QRegularExpression>

#include <cmath>
#include <stdexcept>

namespace plivok {

namespace {

using Doc = SerwerStan::Doc;

using SerwerQuery::canonicalPairs;
using SerwerQuery::digits;
using SerwerQuery::headerOf;
using SerwerQuery::queryOf;
using SerwerQuery::refusal;
using SerwerQuery::valueOf;

// The part of an operator's record that both the login answer and the team list show. It is picked
// field by field, so the stored key and whatever else the record holds stay out of the answers.
Doc member(const Doc& person)
{
    return {{"klucz_id", person["klucz_id"]},
            {"imie", person["imie"]},
            {"rola", person["rola"]},
            {"urzadzenie", person["urzadzenie"]}};
}

} // namespace

// Sets up the routes but binds no port; that waits for start(). clock_ is a reference, so a clock
// given in the options must outlive this object; systemClock_ is declared before it and thus
// exists when it is chosen.
StandInSerwer::StandInSerwer(Options options)
    : options_(std::move(options)),
      clock_(options_.clock ? *options_.clock : systemClock_),
      stan_(options_.stan),
      samples_(options_.fixtures)
{
    // Both empty means plain HTTP and both given means HTTPS; one without the other is refused
    // here, before either server is made.
    if (options_.certificate.empty() != options_.key.empty())
        throw std::invalid_argument("stand-in console server: a certificate needs its key");
    if (options_.certificate.empty())
        server_ = std::make_unique<httplib::Server>();
    else
        server_ = std::make_unique<httplib::SSLServer>(options_.certificate.c_str(), options_.key.c_str());
    // An SSLServer that could not load its files is still constructed and only reports it here, so
    // without this check the failure would surface later, in start(), as a missing port.
    if (!server_->is_valid())
        throw std::runtime_error("stand-in console server: the certificate or key cannot be used");
    // Each connection carries one request and is then closed, so no idle connection occupies a
    // serving thread.
    server_->set_keep_alive_max_count(1);
    // That is 1,048,576 bytes. httplib refuses a longer body with 413 by itself, and the error
    // handler below gives that refusal its body and signature.
    server_->set_payload_max_length(std::size_t{1} << 20);
    const auto handler = [this](const Request& request, Response& response) { serve(request, response); };
    // Methods the console does not use are routed as well, so that handle() can refuse them with
    // 405 instead of httplib finding no route.
    server_->Get(".*", handler);
    server_->Post(".*", handler);
    server_->Put(".*", handler);
    server_->Delete(".*", handler);
    server_->Patch(".*", handler);
    // The transport's own refusals (a body or a target too long, a method without a route) never reach
    // the handler; they are signed here like every other answer. The handler's answers always have a body,
    // so one it left unsigned on purpose stays so.
    server_->set_error_handler(httplib::Server::HandlerWithResponse([this](const Request& request, Response& response) {
        if (!response.body.empty())
            return httplib::Server::HandlerResponse::Unhandled;
        // For example 404 becomes "brak", 413 becomes "zle" and 500 becomes "serwer". The same
        // text is signed and sent, since the statement covers the body along with the status and
        // the request's nonce.
        const auto body = refusal(response.status == 404 ? "brak" : response.status >= 500 ? "serwer" : "zle");
        const auto statement = responseStatement(QString::fromStdString(headerOf(request, "Reruvu-Numer")),
                                                 response.status, QByteArray::fromStdString(body));
        response.set_header(
            "Reruvu-Odpowiedz",
            Base64Url::encode(std::span<const std::uint8_t>(stan_.key().sign(statement))).toStdString());
        response.set_content(body, "application/json");
        return httplib::Server::HandlerResponse::Handled;
    }));
}

StandInSerwer::~StandInSerwer()
{
    // Destroying a std::thread that is still joinable ends the process, so the serving thread has
    // to be joined first.
    stop();
}

int StandInSerwer::start()
{
    // Port 0 takes whatever the system gives; a fixed port comes back as itself, or as -1 when it
    // cannot be bound, so one check below covers both ways.
    port_ = options_.port == 0 ? server_->bind_to_any_port("127.0.0.1")
                               : (server_->bind_to_port("127.0.0.1", options_.port) ? options_.port : -1);
    if (port_ <= 0)
        throw std::runtime_error("stand-in console server: no loopback port");
    // The socket is bound already, so the port is known before the thread begins. The wait below
    // matters for stop(): httplib ignores a stop while the server is not yet running, and the join
    // would then wait for a thread that keeps listening.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running())
        std::this_thread::yield();
    return port_;
}

// The order counts: held answers are let go first, because the join waits for the serving threads
// to finish. A second call, such as the destructor's after an explicit stop, finds no thread left
// to join.
void StandInSerwer::stop()
{
    faults_.release(); // nothing waits for a test that has ended
    if (server_)
        server_->stop();
    if (thread_.joinable())
        thread_.join();
}

std::string StandInSerwer::url() const
{
    return std::string(options_.certificate.empty() ? "http" : "https") + "://127.0.0.1:" + std::to_string(port_);
}

// Carries the address and the signing key together, so it is of use only after start() has set the
// port; before that the address ends in port 0.
std::string StandInSerwer::link() const
{
    const auto key = Base64Url::encode(publicKey());
    return "vesmarick://reruvu?" + canonicalQuery({{"u", QString::fromStdString(url())}, {"s", key}}).toStdString();
}

QByteArray StandInSerwer::publicKey() const
{
    // The returned array copies the bytes, so it does not depend on the local key.
    const auto key = stan_.publicKey();
    return {reinterpret_cast<const char*>(key.data()), qsizetype(key.size())};
}

QString StandInSerwer::keyId() const
{
    return reruvuKeyId(publicKey());
}

// Unix seconds with their fraction. Request times, nonces, idle sessions and the stamps in the
// state all use this, so moving the clock from the options moves them together.
double StandInSerwer::now() const
{
    return std::chrono::duration<double>(clock_.now().time_since_epoch()).count();
}

// Runs on httplib's threads, possibly several at once, so the shared maps are touched only under
// lock_.
void StandInSerwer::serve(const Request& request, Response& response)
{
    const auto nonce = headerOf(request, "Reruvu-Numer");
    // The path without its query, so "/v1/teraz?okres=x" gives "/v1/teraz". Faults and replays go
    // by this path, whatever the query was.
    const auto path = request.target.substr(0, request.target.find('?'));
    Answer answer;
    try {
        // An exception, such as a JSON value of an unexpected type, becomes a 500 that still
        // passes through the faults and the signing below.
        answer = handle(request, path, nonce);
    } catch (const std::exception&) {
        answer = {500, refusal("serwer")};
    }

    // The delay comes after the work, so a client that gives up while waiting may still have had
    // its command carried out and its nonce used. lock_ is not held here, and other requests go
    // on.
    const auto pause = faults_.pause(path);
    if (pause.count() > 0)
        std::this_thread::sleep_for(pause);
    faults_.waitIfHeld(path);
    const auto statement =
        responseStatement(QString::fromStdString(nonce), answer.status, QByteArray::fromStdString(answer.body));
    // The correct answer is kept apart from the one that is sent: the faults change only the copy,
    // and the correct one is remembered for later replays.
    Signed made{answer.status, answer.body,
                answer.signedAnswer
                    ? Base64Url::encode(std::span<const std::uint8_t>(stan_.key().sign(statement))).toStdString()
                    : std::string()};
    Signed sent = made;
    const auto spoiled = faults_.spoiled(path);
    // No fault is mapped to the dropped case, whose first check then leaves the switch without
    // touching the answer.
    switch (spoiled.value_or(SerwerFaults::Signature::dropped)) {
    case SerwerFaults::Signature::dropped:
        if (!spoiled)
            break;
        sent.signature.clear();
        break;
    case SerwerFaults::Signature::altered:
        // A trailing space leaves the JSON readable but changes the signed bytes, so only the
        // signature check can notice it.
        sent.body += ' ';
        break;
    // The earlier answer goes out whole, with its own status, body and signature. The signature is
    // genuine but covers another request's nonce, so a client notices only if it compares its own.
    case SerwerFaults::Signature::replayed: {
        const std::lock_guard hold(lock_);
        const auto earlier = last_.find(path);
        if (earlier != last_.end())
            sent = earlier->second;
        else // nothing to replay yet: an answer signed for another request
            sent.signature =
                Base64Url::encode(std::span<const std::uint8_t>(stan_.key().sign(responseStatement(
                                      reruvuNonce(), answer.status, QByteArray::fromStdString(answer.body)))))
                    .toStdString();
        break;
    }
    }
    {
        // Stored after the switch, so that a replay finds the answer before this one and not this
        // one itself.
        const std::lock_guard hold(lock_);
        last_[path] = made;
    }
    response.status = sent.status;
    // An empty signature means that no header is sent at all, either through the dropped fault or
    // because the answer was marked as unsigned.
    if (!sent.signature.empty())
        response.set_header("Reruvu-Odpowiedz", sent.signature);
    response.set_content(sent.body, "application/json");
}

// Checks go from cheap to costly: method and path, then headers, time and query, then the nonce,
// and last the signature. The nonce comes after the others because it is the first check that
// leaves a trace.
StandInSerwer::Answer StandInSerwer::handle(const Request& request, const std::string& path, const std::string& nonce)
{
    if (request.method != "GET" && request.method != "POST")
        return {405, refusal("zle")};
    if (!path.starts_with("/v1/"))
        return {404, refusal("brak")};
    const auto time = digits(headerOf(request, "Reruvu-Czas"));
    const auto signature = Base64Url::decode(QString::fromStdString(headerOf(request, "Reruvu-Podpis")), 64);
    // Anything that does not parse ends here, so the code below may use the time and the signature
    // without asking again.
    if (!time || !signature || !Base64Url::decode(QString::fromStdString(nonce), 18))
        return {400, refusal("zle")};
    const double at = now();
    // With a window of 300 and the server at 1000, times from 700 to 1300 pass and 1301 is
    // refused.
    if (std::abs(double(*time) - at) > options_.window)
        return {401, refusal("podpis")};
    const auto question = request.target.find('?');
    const auto query =
        canonicalPairs(question == std::string::npos ? std::string() : request.target.substr(question + 1));
    if (!query)
        return {400, refusal("zle")};
    {
        const std::lock_guard hold(lock_);
        // A nonce has to be remembered for as long as its request could still pass the time check,
        // which is two windows. With 300 seconds, a request stamped 1300 and seen at 1000 passes
        // the time check until 1600, and its nonce is dropped only after 1600.
        std::erase_if(nonces_, [&](const auto& seen) { return seen.second < at - 2 * options_.window; });
        // The lookup and the insertion are one step under the lock, so of two copies arriving
        // together only one gets through.
        if (!nonces_.emplace(nonce, at).second)
            return {401, refusal("podpis")}; // a request that came once already
    }
    // Rebuilds what the client must have signed from the request as it arrived. The identity is
    // left open because a login signs with the operator key's id and later requests with the
    // session token.
    const auto statement = [&](const QString& identity) {
        return requestStatement(QByteArray::fromStdString(request.method), QString::fromStdString(path), *query,
                                QByteArray::fromStdString(request.body), WallTime(std::chrono::seconds(*time)),
                                QString::fromStdString(nonce), identity)
            .bytes;
    };
    Answer answer =
        path == "/v1/wejscie" && request.method == "POST"
            ? login(request, statement(QString::fromStdString(headerOf(request, "Reruvu-Klucz"))), *signature)
            : session(request, path, *signature, statement);
    // A repeated nonce is refused with the same word, but it has returned above and never gets
    // here, so the first request's nonce stays used.
    if (answer.status == 401 && answer.body == refusal("podpis")) {
        // Only a request that was signed uses its nonce up; anyone could send a forged one first.
        const std::lock_guard hold(lock_);
        nonces_.erase(nonce);
    }
    return answer;
}

// Opens a session for an operator who signs with the stored key. Finding the operator, checking
// and adding the session happen inside one with() call, on the same state.
StandInSerwer::Answer StandInSerwer::login(const Request& request, const QByteArray& statement,
                                           const QByteArray& signature)
{
    const auto id = headerOf(request, "Reruvu-Klucz");
    const Doc body = Doc::parse(request.body, nullptr, false);
    Answer answer;
    stan_.with([&](Doc& state) {
        Doc* person = SerwerStan::operatorWithId(state, id);
        if (!person) {
            answer = {404, refusal("brak"), false};
            return;
        }
        // Not every operator in the state has a key here (the sample team has only ids): such a one cannot
        // log in.
        const auto stored = person->find("klucz");
        const auto pub =
            stored != person->end() && stored->is_string() ? consoleKey(stored->get<std::string>()) : std::nullopt;
        // Checked before the doors and the body, so those refusals are told only to someone who
        // holds the key.
        if (!pub || !P256::verify(*pub, statement, signature)) {
            answer = {401, refusal("podpis")};
            return;
        }
        // While the doors are closed only an operator with the role "wlasciciel" gets in;
        // session() applies the same rule to sessions that are already open.
        if (state["drzwi"] == true && (*person)["rola"] != "wlasciciel") {
            answer = {403, refusal("drzwi")};
            return;
        }
        // The session's own public key, with which session() verifies all later requests instead
        // of the operator's. A body that is not JSON parses to a discarded value, which is no
        // object, and so ends in the 400 below.
        const auto chwilowy = body.is_object() && body.contains("chwilowy") && body["chwilowy"].is_string()
                                  ? Base64Url::decode(QString::fromStdString(body["chwilowy"].get<std::string>()), 65)
                                  : std::nullopt;
        if (!chwilowy || !P256::isValidPublicKey(*chwilowy)) {
            answer = {400, refusal("zle")};
            return;
        }
        const double at = now();
        // 24 random bytes make 32 base64url characters, so a token is 33 characters long with its
        // "s".
        const auto token = "s" + Base64Url::encode(Random::bytes(24)).toStdString();
        state["sesje"].push_back({{"sesja", token},
                                  {"klucz_id", id},
                                  {"chwilowy", Base64Url::encode(*chwilowy).toStdString()},
                                  {"ostatnio", at}});
        (*person)["ostatnio"] = at;
        SerwerStan::log(state, stan_.key(), at, id, (*person)["imie"], "wejscie",
                        "Wejście z " + (*person)["urzadzenie"].get<std::string>() + ".");
        // Rights from the options change only what the login announces; route() and read() still
        // go by the role's rights. The idle time announced is the one session() enforces.
        answer = {200, Doc{{"sesja", token},
                           {"ja", member(*person)},
                           {"bez_ruchu", options_.bezRuchu},
                           {"serwer", options_.relay},
                           {"prawa", options_.prawa ? *options_.prawa
                                                    : SerwerStan::rights((*person)["rola"].get<std::string>())}}
                           .dump()};
    });
    return answer;
}

// Finds the session by its token and verifies the request before changing anything, so a request
// with a wrong signature neither ends a session nor keeps it alive.
StandInSerwer::Answer StandInSerwer::session(const Request& request, const std::string& path,
                                             const QByteArray& signature,
                                             const std::function<QByteArray(const QString&)>& statement)
{
    const auto token = headerOf(request, "Reruvu-Sesja");
    Answer answer;
    stan_.with([&](Doc& state) {
        auto& sessions = state["sesje"];
        const auto found = std::ranges::find_if(sessions, [&](const Doc& s) { return s["sesja"] == token; });
        if (token.empty() || found == sessions.end()) {
            answer = {401, refusal("zamkniete")};
            return;
        }
        const auto key = Base64Url::decode(QString::fromStdString((*found)["chwilowy"].get<std::string>()));
        if (!key || !P256::verify(*key, statement(QString::fromStdString(token)), signature)) {
            answer = {401, refusal("podpis")};
            return;
        }
        const double at = now();
        Doc* person = SerwerStan::operatorWithId(state, (*found)["klucz_id"].get<std::string>());
        // The idle time counts from the last accepted request. With 900 seconds and a last request
        // at 1000, one at 1900 passes, while one at 1901 removes the session and is told it is
        // closed.
        if (!person || at - (*found)["ostatnio"].get<double>() > options_.bezRuchu) {
            sessions.erase(found);
            answer = {401, refusal("zamkniete")};
            return;
        }
        if (state["drzwi"] == true && (*person)["rola"] != "wlasciciel") {
            // Closing the doors thus ends an open session at its next request, not at the moment
            // they close.
            sessions.erase(found);
            answer = {403, refusal("drzwi")};
            return;
        }
        if (path == "/v1/wyjscie" && request.method == "POST") {
            sessions.erase(found);
            answer = {200, "{}"};
            return;
        }
        (*found)["ostatnio"] = at;
        (*person)["ostatnio"] = at;
        Doc who = *person; // the route may change the team, and with it where this points
        answer = route(state, who, request, path);
    });
    return answer;
}

// Called from inside session()'s with(), so it works on the state directly and must not lead to
// another with(). Every POST is treated as a command; the GET paths follow.
StandInSerwer::Answer StandInSerwer::route(Doc& state, Doc& person, const Request& request, const std::string& path)
{
    const SerwerPolecenia::Context context{
        stan_.key(), now(), options_.relay, faults_.relayIsDown(),
        [this](const std::string& konto) { return samples_.lookUp("konto", konto); }};
    // Runs before every routed request, reads included, so whatever it changes in the state
    // already shows in this answer.
    SerwerPolecenia::retry(state, context);
    if (request.method == "POST") {
        const Doc body = Doc::parse(request.body, nullptr, false);
        if (!body.is_object())
            return {400, refusal("zle")};
        // A member that is missing or not a string counts as empty text, so the command functions
        // are handed a string in every case.
        const auto textOf = [&](const char* key) {
            return body.contains(key) && body[key].is_string() ? body[key].get<std::string>() : std::string();
        };
        // Stands for a POST to a path that none of the branches below takes.
        SerwerPolecenia::Outcome outcome{404, Doc{{"blad", "brak"}}};
        // For "/v1/polecenia/abc/podpis" it captures "abc" and "podpis". An id cannot contain a
        // slash, so longer paths do not match.
        static const QRegularExpression sub(QStringLiteral("^/v1/polecenia/([^/]+)/(podpis|odrzuc)$"));
        const auto match = sub.match(QString::fromStdString(path));
        if (path == "/v1/polecenia")
            outcome = SerwerPolecenia::post(state, context, person, textOf("tresc"), textOf("podpis"));
        else if (match.hasMatch() && match.captured(2) == u"podpis")
            outcome =
                SerwerPolecenia::cosign(state, context, person, match.captured(1).toStdString(), textOf("podpis"));
        else if (match.hasMatch())
            outcome = SerwerPolecenia::reject(state, context, person, match.captured(1).toStdString());
        return {outcome.status, outcome.body.dump()};
    }
    if (path == "/v1/polecenia")
        return {200, SerwerPolecenia::pending(state, context.now).dump()};
    if (path == "/v1/zespol") {
        if (!SerwerStan::rights(person["rola"].get<std::string>()).contains("zespol"))
            return {403, refusal("rola")};
        Doc team = Doc::array();
        for (const auto& someone : state["operatorzy"]) {
            Doc row = member(someone);
            // These fields are copied only when the record has them, so a missing one is absent
            // from the row and not null.
            for (const char* key : {"dodano", "dodal", "odwolano", "ostatnio"})
                if (someone.contains(key))
                    row[key] = someone[key];
            team.push_back(row);
        }
        return {200, Doc{{"zespol", team}, {"drzwi", state["drzwi"]}}.dump()};
    }
    if (path == "/v1/dziennik" || path == "/v1/dziennik/lancuch")
        return SerwerDziennik::answer(state, person, path, queryOf(request),
                                      {stan_.key(), faults_.log(), options_.page});
    if (path == "/v1/konto") {
        const auto query = queryOf(request);
        if (!SerwerStan::rights(person["rola"].get<std::string>()).contains("konta"))
            return {403, refusal("rola")};
        const auto q = QString::fromStdString(valueOf(query, "q")).trimmed().toStdString();
        // Spaces around the reason do not count: " ab " has two characters and is refused. The
        // refusal comes before the log entry, so such a request leaves none.
        if (QString::fromStdString(valueOf(query, "powod")).trimmed().size() < 3)
            return {422, refusal("powod")};
        // Logged before the lookup, so asking for an account that does not exist leaves an entry
        // too.
        SerwerStan::log(state, stan_.key(), context.now, person["klucz_id"], person["imie"], "zajrzenie",
                        "Zajrzał do konta " + q + ", powód: " + valueOf(query, "powod") + ".");
        // An account that is not there is refused as missing, so the console says there is no such account.
        const auto account = samples_.lookUp("konto", q);
        if (!account)
            return {404, refusal("brak")};
        return {200, account->dump()};
    }
    return read(person, path, request);
}

// Picks the record in a fixed order, each step only if none is found yet: a name looked up by its
// hash member "h", the sample for a relay that is down, the variant set by useSample(), and last
// the one the query asks for.
StandInSerwer::Answer StandInSerwer::read(const Doc& person, const std::string& path, const Request& request)
{
    // Each read: the screen whose right it needs, the query member that picks a variant, and whether the
    // record may be absent.
    struct Endpoint {
        const char* path;
        // Null when any open session may read it, whatever the role.
        const char* screen;
        // Null when the query cannot pick a variant; only then does useSample() have a say.
        const char* variant;
        // If so, a missing record is answered with 200 and a JSON null; otherwise with 404.
        bool mayBeNull;
    };
    static constexpr Endpoint endpoints[] = {
        {"/v1/puls", nullptr, nullptr, true},
        {"/v1/teraz", "teraz", "okres", true},
        {"/v1/ruch", "ruch", "okres", true},
        {"/v1/maszyna", "maszyna", "okres", true},
        {"/v1/nazwy", "nazwy", "lista", false},
        {"/v1/nazwa", "nazwy", nullptr, false},
        {"/v1/zgloszenia", "zgloszenia", "stan", true},
        {"/v1/naduzycia", "naduzycia", nullptr, true},
    };
    const auto endpoint = std::ranges::find_if(endpoints, [&](const Endpoint& e) { return path == e.path; });
    if (endpoint == std::end(endpoints))
        return {404, refusal("brak")};
    if (endpoint->screen && !SerwerStan::rights(person["rola"].get<std::string>()).contains(endpoint->screen))
        return {403, refusal("rola")};
    const auto query = queryOf(request);
    // Drops the four characters of "/v1/", so "/v1/teraz" becomes "teraz", the name under which
    // samples, variants and seeds are kept.
    const std::string name = path.substr(4);
    std::optional<Doc> record;
    if (path == "/v1/nazwa") {
        record = samples_.lookUp(name, valueOf(query, "h"));
        if (!record)
            return {404, refusal("brak")};
    }
    // While the relay does not answer, the samples that show it so.
    static const std::map<std::string, std::string> relayDown = {{"puls", "puls-bez-liczb"},
                                                                 {"teraz", "teraz-bez-kontenera"},
                                                                 {"maszyna", "maszyna-skromna"},
                                                                 {"naduzycia", "naduzycia-bez-relay"}};
    // Comes before the query's variant, so while the relay is down "/v1/teraz" gives the same
    // sample for every "okres".
    if (const auto found = relayDown.find(name); !record && found != relayDown.end() && faults_.relayIsDown())
        record = samples_.fixture(found->second, {});
    if (!record && !endpoint->variant)
        if (const auto chosen = samples_.variantFor(name))
            record = samples_.fixture(name, *chosen);
    if (!record)
        record = samples_.fixture(name, endpoint->variant ? valueOf(query, endpoint->variant) : std::string());
    // The seed is applied after the choice, so it changes whichever variant was picked. The live
    // fields of "/v1/puls" are written after it and win over both sample and seed.
    if (record)
        samples_.applySeed(name, *record);
    if (record && path == "/v1/puls" && record->is_object()) {
        (*record)["relay"] = !faults_.relayIsDown();
        (*record)["teraz"] = now();
    }
    if (!record)
        return endpoint->mayBeNull ? Answer{200, "null"} : Answer{404, refusal("brak")};
    return {200, record->dump()};
}

// The endpoint is named without its "/v1/", since read() looks it up by that short name.
void StandInSerwer::useSample(const std::string& endpoint, const std::string& variant)
{
    samples_.use(endpoint, variant);
}

void StandInSerwer::seed(const std::string& endpoint, std::function<void(SerwerStan::Doc& record)> change)
{
    samples_.seed(endpoint, std::move(change));
}

} // namespace plivok
