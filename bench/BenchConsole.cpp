// The console's audit-chain check over 100,000 entries served on loopback, against the same hashes and
// signatures verified in a tight loop, while the main loop's turns are counted. Prints
// "chain <model ms> <loop ms> <longest wait ms>".
#include "base/Base64Url.h"
#include "base/Ed25519.h"
#include "bench/TurnCounter.h"
#include "kit/console/Reruvu.h"
#include "kit/console/ReruvuLog.h"
#include "kit/console/ReruvuSigning.h"
#include "platform/CurlHttpClient.h"
#include "platform/MemorySecretStore.h"

#include <QCoreApplication>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <thread>

using namespace plivok;

namespace {

constexpr std::int64_t entries = 100'000;
// Both the constructor's slicing and the lookup by `od` divide by this, so a request must start on
// a page boundary, 1, 1001, 2001 and so on, to get the entries it asked for.
constexpr std::int64_t page = 1000;

using Steady = std::chrono::steady_clock;

long long millisecondsSince(Steady::time_point start)
{
    // The cast drops the fraction, so 12.9 ms counts as 12.
    return std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - start).count();
}

// A key in memory, for the login.
class MemoryKey final : public OperatorKey {
public:
    // Signs on the calling thread without suspending, and ignores the second argument.
    Task<P256::Signature> sign(QByteArray message, QString) override { co_return key.sign(message); }
    P256::PrivateKey key = P256::PrivateKey::generate();
};

// Just enough of a console server: a login, and the chain in pages, every answer signed.
class ChainServer {
public:
    // Turns the chain into finished JSON texts up front, so that answering a request during the
    // timed check costs a lookup and one signature, not a serialisation. The chain is not kept,
    // but the key is held by reference and must outlive the server.
    ChainServer(const std::vector<RwDziennik::Wpis>& chain, const Ed25519::PrivateKey& key) : key_(key)
    {
        for (std::size_t first = 0; first < chain.size(); first += page) {
            auto wpisy = nlohmann::json::array();
            for (std::size_t i = first; i < std::min(chain.size(), first + page); ++i)
                wpisy.push_back({{"n", chain[i].n},
                                 {"tresc", chain[i].tresc.toStdString()},
                                 {"poprzedni", chain[i].poprzedni.toStdString()},
                                 {"skrot", chain[i].skrot.toStdString()},
                                 {"podpis_serwera", chain[i].podpisSerwera.toStdString()}});
            // Each page carries the same head, whose `n` is the whole chain's length and not the
            // page's last entry.
            pages_.push_back(
                nlohmann::json{{"wpisy", wpisy}, {"glowa", {{"n", entries}, {"skrot", ""}, {"podpis_serwera", ""}}}}
                    .dump());
        }
        // Runs on the HTTP library's own threads. A path that matches neither branch still gets a
        // signed 200, with the body `null`.
        const auto serve = [this](const httplib::Request& request, httplib::Response& response) {
            std::string body = "null";
            if (request.path == "/v1/wejscie")
                body = R"({"sesja":"s","ja":{"klucz_id":"A","imie":"Ala","rola":"wlasciciel","urzadzenie":"x"},)"
                       R"("bez_ruchu":300,"serwer":"https://relay.example","prawa":{"dziennik":"tak"}})";
            else if (request.path == "/v1/dziennik/lancuch") {
                const auto od = std::stoll(request.get_param_value("od"));
                // Entries count from 1 and pages from 0: `od` 1001 gives (1001 - 1) / 1000 = 1,
                // the page with entries 1001 to 2000.
                const auto index = std::size_t((od - 1) / page);
                // `od` 100001 gives index 100, one past the last page, and so the empty answer
                // that also stands in until serveChain() is called.
                body = serving_ && index < pages_.size() ? pages_[index] : R"({"wpisy":[],"glowa":null})";
            }
            // The signature covers the request's own number as well as the body, so it has to be
            // made anew for each answer. The 200 must match the status sent, which is the
            // library's default as no other is set.
            const auto statement = responseStatement(QString::fromStdString(request.get_header_value("Reruvu-Numer")),
                                                     200, QByteArray::fromStdString(body));
            const auto signature = key_.sign(statement);
            response.set_header("Reruvu-Odpowiedz",
                                Base64Url::encode(std::span<const std::uint8_t>(signature)).toStdString());
            response.set_content(body, "application/json");
        };
        server_.Get(".*", serve);
        server_.Post(".*", serve);
        // Bound here and not in the thread, so that the port is known before serwer() can be
        // called.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~ChainServer()
    {
        // Stopping first makes listen_after_bind() return; without it join() would wait forever,
        // and a thread left unjoined would end the process.
        server_.stop();
        thread_.join();
    }

    [[nodiscard]] ReruvuSerwer serwer() const
    {
        const auto pub = key_.publicKey();
        return {*UrlText::parse(QStringLiteral("http://127.0.0.1:%1").arg(port_)),
                QByteArray(reinterpret_cast<const char*>(pub.data()), qsizetype(pub.size()))};
    }
    void serveChain() { serving_ = true; }

private:
    const Ed25519::PrivateKey& key_;
    std::vector<std::string> pages_;
    // Atomic because the main thread sets it while the server's threads read it.
    std::atomic<bool> serving_ = false;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

std::vector<RwDziennik::Wpis> chainOf(const Ed25519::PrivateKey& key)
{
    std::vector<RwDziennik::Wpis> chain;
    // The first entry has no predecessor, so it links to 64 zero digits; tightLoop() must start
    // from the same value.
    QString previous(64, u'0');
    for (std::int64_t n = 1; n <= entries; ++n) {
        // arg() replaces both `%1` marks, so entry 7 has `"n":7` and ends in `#7`, which gives
        // each entry a text and hash of its own.
        const auto tresc = QStringLiteral(R"({"n":%1,"at":1798538400,"kto":"0ED3A6AB957FF6F5","imie":"Ala",)"
                                          R"("rodzaj":"konto","tekst":"zajrzał do konta anna.nowak: zgłoszenie #%1"})")
                               .arg(n);
        const auto skrot = reruvuLogHash(previous, tresc);
        // Only the hash is signed. It covers the text and the previous hash, so a change to entry
        // 5 would break its own hash and, once that was recomputed, its signature and entry 6's
        // link.
        const auto signature = key.sign(reruvuEntryStatement(skrot));
        chain.push_back({n, tresc, previous, skrot, Base64Url::encode(std::span<const std::uint8_t>(signature))});
        previous = skrot;
    }
    return chain;
}

// The yardstick: every entry's hash and signature checked one after another, nothing else.
bool tightLoop(const std::vector<RwDziennik::Wpis>& chain, const QByteArray& key)
{
    QString previous(64, u'0');
    for (const auto& entry : chain) {
        const auto signature = decodeServerSignature(entry.podpisSerwera.toLatin1());
        // The order matters: `!signature` is tested before the signature is dereferenced, so one
        // that does not decode fails the check.
        if (entry.poprzedni != previous || reruvuLogHash(previous, entry.tresc) != entry.skrot || !signature
            || !serverSignatureValid(key, *signature, reruvuEntryStatement(entry.skrot)))
            return false;
        previous = entry.skrot;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // Declared before the server, which keeps a reference to it and so must be destroyed first.
    const auto key = Ed25519::PrivateKey::generate();
    const auto chain = chainOf(key);
    ChainServer serving{chain, key};
    const auto serwer = serving.serwer();

    // Timed after the chain is built and signed, so the figure holds verification alone.
    const auto loopStart = Steady::now();
    if (!tightLoop(chain, serwer.klucz)) {
        std::fprintf(stderr, "plivok-bench-console: the chain does not hold in the tight loop\n");
        return 1;
    }
    const auto loopMs = millisecondsSince(loopStart);

    SystemClock clock;
    CurlHttpClient http{clock};
    MemorySecretStore secrets;
    secrets.write(serwer.toJson(), "reruvu.serwer");
    QThreadPool keychain;
    keychain.setMaxThreadCount(1);
    auto chip = std::make_shared<MemoryKey>();
    const auto pub = chip->key.publicKey();
    // The byte array copies the public key, and the shared pointer keeps the private one alive for
    // as long as a copy of `klucz` exists.
    const ReruvuKlucz klucz(QByteArray(reinterpret_cast<const char*>(pub.data()), qsizetype(pub.size())), {}, false,
                            chip);
    Reruvu model({.clock = clock,
                  .http = http,
                  .secrets = secrets,
                  .keychain = keychain,
                  .klucz = {[klucz](QThreadPool&) -> Task<std::optional<ReruvuKlucz>> { co_return klucz; },
                            [klucz](QThreadPool&) -> Task<ReruvuKlucz> { co_return klucz; }}});
    TurnCounter counter;
    long long modelMs = 0;
    // An exception from the coroutine ends the event loop with 1, the same path as a chain that
    // does not hold.
    Scope scope{[](const std::exception_ptr&) { QCoreApplication::exit(1); }};
    // Takes its references as parameters and captures nothing: the lambda object is gone after
    // this statement, while the coroutine's frame keeps its parameters across each suspension.
    scope.spawn([](Reruvu& model, ChainServer& serving, TurnCounter& counter, long long& modelMs) -> Task<void> {
        co_await model.start();
        co_await model.open();
        // Only now do the pages become available, so no entry can be fetched before the clock
        // starts.
        serving.serveChain();
        counter.start();
        const auto start = Steady::now();
        co_await model.checkChain();
        modelMs = millisecondsSince(start);
        counter.stop();
        // The time of the check can't be known beforehand, so it is taken from the result itself;
        // the comparison then rests on the rest, the chain being whole with all 100,000 entries.
        QCoreApplication::exit(model.lancuch() == ReruvuLancuch::caly(entries, model.lancuch().kiedy) ? 0 : 1);
    }(model, serving, counter, modelMs));
    if (application.exec() != 0) {
        std::fprintf(stderr, "plivok-bench-console: the model did not find the chain whole: %s\n",
                     model.lancuch().tekst.toLocal8Bit().constData());
        return 1;
    }
    std::printf("chain %lld %lld %lld\n", modelMs, loopMs, counter.longestMs());
    return 0;
}
