#include "kit/console/Reruvu.h"

#include "base/Base64Url.h"
#include "base/Strings.h"
#include "base/UnixTime.h"
#include "kit/console/ReruvuBlad.h"
#include "kit/console/ReruvuSigning.h"

namespace plivok {

namespace {

// The kinds that carry the reporter's decision in their own data, and so close their report themselves.
bool settlesReport(QStringView rodzaj)
{
    return rodzaj == u"zamknij_zgloszenie" || rodzaj == u"rozpatrz_odwolanie";
}

QString base64url(QByteArrayView bytes)
{
    return Base64Url::encode(bytes);
}

QString base64url(const P256::Signature& signature)
{
    return Base64Url::encode(std::span<const std::uint8_t>(signature));
}

// The content bytes of a waiting command, when they read as a command of the kind it claims to be.
std::optional<QByteArray> contentOf(const RwPolecenie& polecenie)
{
    auto bytes = decodeServerSignature(polecenie.tresc.toLatin1());
    if (!bytes)
        return std::nullopt;
    try {
        const auto content = Json::parse(*bytes);
        const auto rodzaj = content.find("rodzaj");
        if (!content.is_object() || rodzaj == content.end() || !rodzaj->is_string()
            || QString::fromStdString(rodzaj->get<std::string>()) != polecenie.rodzaj)
            return std::nullopt;
    } catch (const JsonError&) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace

QByteArray commandStatement(QByteArrayView content)
{
    return QByteArray("reruvu v1 polecenie\n") + content.toByteArray();
}

std::optional<QString> Reruvu::signedContent(const RwPolecenie& polecenie)
{
    if (const auto bytes = contentOf(polecenie))
        return QString::fromUtf8(*bytes);
    return std::nullopt;
}

QString Reruvu::signedContentOf(const QString& id) const
{
    for (const auto& polecenie : polecenia_)
        if (polecenie.id == id)
            return signedContent(polecenie).value_or(QString());
    return {};
}

QByteArray Reruvu::commandContent(const QString& rodzaj, Json::Value dane, const QString& powod) const
{
    const Json::Value content = {
        {"v", 1},
        {"id", QUuid::createUuid().toString(QUuid::Id128).toLower().toStdString()},
        {"rodzaj", rodzaj.toStdString()},
        {"dane", std::move(dane)},
        {"powod", powod.toStdString()},
        {"czas", UnixTime::from(env_.clock.now()).truncatedSeconds()},
        {"serwer", adresPlivu_.toStdString()},
    };
    // The signed bytes write "/" as "\/". Outside strings compact JSON has no "/", and no byte of a longer
    // UTF-8 sequence is one, so replacing every byte is exact.
    return Json::dump(content, {.sortedKeys = true}).replace('/', "\\/");
}

Task<RwPolecenie> Reruvu::sessionPost(std::shared_ptr<ReruvuKlient> client, QString path,
                                      std::map<QString, Json::Value> body)
{
    std::optional<RwPolecenie> answer;
    std::exception_ptr error;
    try {
        answer = co_await client->post<RwPolecenie>(std::move(path), std::move(body));
    } catch (...) {
        error = std::current_exception();
    }
    if (client != klient_)
        throw ReruvuBlad(ReruvuBlad::Case::przerwane);
    if (error)
        std::rethrow_exception(error);
    co_return std::move(*answer);
}

Task<void> Reruvu::sendCommand()
{
    if (!karta_ || !klucz_ || !klient_)
        co_return;
    auto card = *karta_;
    const auto client = klient_;
    const auto key = *klucz_;
    const auto receipt = card.naKwit ? rwReceiptText(*card.naKwit) : std::nullopt;
    auto dane = card.dane;
    if (settlesReport(card.rodzaj) && receipt)
        dane["decyzja"] = receipt->toStdString();

    RwPolecenie answer;
    try {
        const auto content = commandContent(card.rodzaj, std::move(dane), card.powod);
        const auto podpis =
            co_await signForSession(key, commandStatement(content), tx("podpisać polecenie: %@", card.tytul));
        if (client != klient_)
            co_return; // the session ended while the operator was asked
        answer = co_await sessionPost(client, QStringLiteral("/v1/polecenia"),
                                      {{QStringLiteral("tresc"), base64url(content).toStdString()},
                                       {QStringLiteral("podpis"), base64url(podpis).toStdString()}});
    } catch (const KluczBlad& error) {
        if (error.which() == KluczBlad::Case::odmowa)
            setKomunikat(std::nullopt);
        else
            handle(std::current_exception());
        co_return;
    } catch (...) {
        handle(std::current_exception());
        co_return;
    }
    // The card as it was signed comes back with its answer, even when it was dismissed meanwhile.
    card.wynik = answer;
    setKarta(card);
    if (answer.stan == u"wykonane" && card.zgloszenie && !settlesReport(card.rodzaj)) {
        std::exception_ptr failed;
        try {
            co_await closeReport(*card.zgloszenie, receipt.value_or(answer.opis));
        } catch (...) {
            failed = std::current_exception();
        }
        // The command stands; the report stays open for the operator to close, and the card says so and why.
        if (failed && client == klient_) {
            const auto why = reruvuErrorText(failed, false);
            const auto open = why.isEmpty()
                                  ? tx("Zgłoszenie zostaje otwarte, bo jego zamknięcie nie zostało podpisane.")
                                  : tx("Zgłoszenie zostaje otwarte: %@", why);
            editKarta([&](KartaPolecenia& shown) {
                if (shown.id == card.id)
                    shown.zgloszenieOtwarte = open;
            });
            if (!why.isEmpty())
                handle(failed); // a session the server ended closes
        }
    }
    co_await refresh(true);
}

Task<void> Reruvu::closeReport(QString report, QString decision)
{
    if (!klucz_ || !klient_)
        co_return;
    const auto client = klient_;
    const auto key = *klucz_;
    const Json::Value dane = {{"zgloszenie", report.toStdString()}, {"decyzja", decision.toStdString()}};
    const auto content = commandContent(QStringLiteral("zamknij_zgloszenie"), dane, decision);
    const auto podpis = co_await signForSession(key, commandStatement(content), tx("zamknąć zgłoszenie"));
    if (client != klient_)
        co_return;
    co_await sessionPost(client, QStringLiteral("/v1/polecenia"),
                         {{QStringLiteral("tresc"), base64url(content).toStdString()},
                          {QStringLiteral("podpis"), base64url(podpis).toStdString()}});
}

Task<void> Reruvu::cosign(RwPolecenie polecenie)
{
    if (!klucz_ || !klient_)
        co_return;
    const auto client = klient_;
    const auto key = *klucz_;
    // The second key signs the content itself, never the server's words about it: content that does not
    // read, or reads as another kind of command, is not signed. Nothing is said: the sheet already shows
    // such a command with its warning and without a button to sign it.
    const auto content = contentOf(polecenie);
    if (!content)
        co_return;
    P256::Signature podpis{};
    try {
        podpis =
            co_await signForSession(key, commandStatement(*content), tx("podpisać drugim kluczem: %@", polecenie.opis));
    } catch (const KluczBlad& error) {
        if (error.which() != KluczBlad::Case::odmowa)
            handle(std::current_exception());
        co_return;
    } catch (...) {
        handle(std::current_exception());
        co_return;
    }
    if (client != klient_)
        co_return;
    try {
        co_await sessionPost(client, QStringLiteral("/v1/polecenia/") + polecenie.id + QStringLiteral("/podpis"),
                             {{QStringLiteral("podpis"), base64url(podpis).toStdString()}});
    } catch (...) {
        handle(std::current_exception());
        co_return;
    }
    co_await loadPendingCommands();
    co_await refresh(true);
}

Task<void> Reruvu::reject(RwPolecenie polecenie)
{
    const auto client = klient_;
    if (!client)
        co_return;
    try {
        co_await sessionPost(client, QStringLiteral("/v1/polecenia/") + polecenie.id + QStringLiteral("/odrzuc"), {});
    } catch (...) {
        handle(std::current_exception());
        co_return;
    }
    co_await loadPendingCommands();
}

} // namespace plivok
