/*
 * Checks the JSON that phone and Mac exchange and the proofs that tell the Mac which requests to
 * believe. The first tests encode and decode records through Json and Wire, covering defaults,
 * unknown values and byte strings with one permitted spelling. The later ones build requests with
 * the phone's key and the pairing key, pass them through the wire encoding and verify them with
 * the computer's key. Fixed keys from the shared vectors make the proofs repeatable.
 */
#include "kit/identity/SyncProofError.h"
#include "kit/link/Wire.h"
#include "tests/kit/identity/Vectors.h"

#include <functional>

#include <gtest/gtest.h>

using namespace plivok;

namespace {

QByteArray encoded(const auto& record)
{
    return Json::encode(record);
}

// Gives the path of the field at which decoding stopped, or nothing when the reply was accepted.
// Only JsonError is caught; another exception would fail the test.
std::optional<QString> refusedAt(const char* json)
{
    try {
        (void)Json::decode<PlivResponse>(QByteArray(json));
    } catch (const JsonError& error) {
        return error.path();
    }
    return std::nullopt;
}

} // namespace

TEST(Requests, WireForms)
{
    EXPECT_EQ(encoded(PlivRequest::folders()), R"({"action":"folders"})");
    EXPECT_EQ(encoded(PlivRequest::handOver("/src/app", "session-7", CodeAgent::codex)),
              R"({"action":"handOver","prompt":"session-7","folder":"/src/app","agent":"codex"})");
    // Claude is the default agent and is left out, while codex is written. For the same reason a
    // session with no agent encodes exactly like one with claude, and that difference does not
    // survive the wire.
    EXPECT_EQ(encoded(PlivRequest::startSession("Fix it", "/src/app", CodeAgent::claude)),
              R"({"action":"startSession","prompt":"Fix it","folder":"/src/app"})");

    StartedSession session{"s1", "Name", "/src/app", std::nullopt, CodeAgent::claude};
    StartedSession unnamed = session;
    unnamed.agent.reset();
    EXPECT_EQ(encoded(session), R"({"id":"s1","name":"Name","folder":"/src/app"})");
    EXPECT_EQ(encoded(unnamed), encoded(session));
    EXPECT_EQ(Json::decode<StartedSession>(encoded(session)).agent, CodeAgent::claude);
    // An agent name this side does not know decodes to no agent rather than to the default, so an
    // unknown name and a missing field stay apart.
    EXPECT_EQ(Json::decode<StartedSession>(R"({"id":"s","name":"n","folder":"f","agent":"gemini"})").agent,
              std::nullopt);

    ProjectFolder folder{"/src/app", "app", ReferenceTime{0}};
    // Fields left empty are omitted, so the encoded reply holds folders alone.
    PlivResponse reply;
    reply.folders = std::vector{folder};
    EXPECT_EQ(encoded(reply), R"({"folders":[{"path":"/src/app","display":"app","lastUsed":0}]})");
}

TEST(Requests, AgentsOnBothSides)
{
    // Unknown names drop out and the rest keep their order. A missing list means claude alone,
    // whereas an empty list means no agents.
    EXPECT_EQ(Json::decode<PlivResponse>(R"({"agents":["codex","gemini","claude"]})").agentList(),
              (std::vector{CodeAgent::codex, CodeAgent::claude}));
    EXPECT_EQ(Json::decode<PlivResponse>(R"({})").agentList(), std::vector{CodeAgent::claude});
    EXPECT_TRUE(Json::decode<PlivResponse>(R"({"agents":[]})").agentList().empty());

    const std::pair<const char*, std::optional<CodeAgent>> requests[] = {
        {R"({"action":"startSession"})", CodeAgent::claude},
        {R"({"action":"startSession","agent":"claude"})", CodeAgent::claude},
        {R"({"action":"startSession","agent":"codex"})", CodeAgent::codex},
        {R"({"action":"startSession","agent":"gemini"})", std::nullopt},
    };
    // A request naming an unknown agent still decodes; only agentKind() comes back empty.
    for (const auto& [json, agent] : requests)
        EXPECT_EQ(Wire::decodeRequest(QByteArray(json)).agentKind(), agent) << json;
}

TEST(Requests, BytesHaveOneForm)
{
    // A key of 32 bytes takes 43 base64url characters, which carry 258 bits for 256, so the last
    // character has two spare bits. 'A' leaves them zero; 'B' sets one and would otherwise stand
    // for the same 32 bytes. Padding, too, would give a second spelling of one key.
    const QString pub = QString(42, 'A') + "A"; // 32 zero bytes
    const std::pair<QString, std::optional<QString>> cases[] = {
        {R"({"pub":")" + pub + R"("})", std::nullopt},        {R"({"pub":")" + pub + R"(="})", "pub"},
        {R"({"pub":")" + QString(42, 'A') + R"(+"})", "pub"}, {R"({"pub":")" + QString(42, 'A') + R"(/"})", "pub"},
        {R"({"pub":")" + QString(41, 'A') + R"("})", "pub"},  // 31 bytes
        {R"({"pub":")" + QString(44, 'A') + R"("})", "pub"},  // 33 bytes
        {R"({"pub":")" + QString(42, 'A') + R"(B"})", "pub"}, // stray bits: not the one form
    };
    for (const auto& [json, path] : cases)
        EXPECT_EQ(refusedAt(json.toUtf8().constData()), path) << json.toStdString();

    // 95 characters are 570 bits, that is 71 whole bytes and two zero bits, so the spelling is
    // well formed and is not what gets this refused.
    const QString proof71 = QString(94, 'A') + "A"; // 71 bytes
    const auto request = QString(R"({"action":"sync","name":{"handle":"@ala","proof":")" + proof71 + R"("}})");
    EXPECT_THROW((void)Wire::decodeRequest(request.toUtf8()), WireError);
    EXPECT_THROW((void)Wire::decodeRequest(R"({"action":"reboot"})"), WireError);
    EXPECT_THROW((void)Wire::decodeRequest(""), WireError);
}

TEST(Requests, CardsTravelAsCards)
{
    const DeviceCard card(vectors::key(vectors::phoneKey), DeviceKind::iphone, u"Telefon");
    PlivRequest request;
    request.action = PlivRequest::Action::sync;
    request.card = card;
    // Cards are compared whole, so a field lost or altered on the way would show, in the request
    // here and in the reply below.
    EXPECT_EQ(Wire::decodeRequest(encoded(request)).card, card);

    PlivResponse reply;
    reply.cards = std::vector{card, card};
    EXPECT_EQ(Wire::decodeReply(encoded(reply)).cards, reply.cards);

    // A malformed card fails the whole request with WireError; it is not dropped as if the request
    // had brought none.
    EXPECT_THROW((void)Wire::decodeRequest(R"({"action":"sync","card":"abc"})"), WireError);
    EXPECT_THROW((void)Wire::decodeRequest(R"({"action":"sync","card":{"v":1,"id":"abc","asks":[1,2]}})"), WireError);
}

namespace {

using namespace vectors;

const DeviceCard phoneCard{key(phoneKey), DeviceKind::iphone, u"Telefon"};

// Callers must pass a server that parses, as the result is dereferenced directly.
RelayAccount relayAccount(const QString& server, QString token)
{
    return RelayAccount{*UrlText::parse(server), std::move(token)};
}

// What the Mac reads: the request after its trip over the wire.
PlivRequest received(const PlivRequest& request)
{
    return Wire::decodeRequest(Wire::request(request).second);
}

} // namespace

// The expected proofs are fixed strings for fixed keys. A change to how a proof is computed shows
// up here even if the code that makes proofs and the code that checks them still agree with each
// other.
TEST(RequestProofs, MatchAnOutsideImplementation)
{
    const QByteArray mac = b64(computerKey);
    const auto withAccount = PlivRequest::sync(phoneCard, phone(), mac, true, "p-7", pairingKey);
    EXPECT_EQ(withAccount.proof, u"6Li822wXm2iTF-uGrOpeFVtb5zJpoLr7lZlU7268RD8");
    EXPECT_EQ(withAccount.device, u"p-7");
    // A sync only says whether the phone has an account. The account itself travels in the
    // separate relayAccount request, which in turn leaves this flag unset.
    EXPECT_EQ(withAccount.hasAccount, true);
    EXPECT_FALSE(withAccount.account);

    const auto without = PlivRequest::sync(phoneCard, phone(), mac, false, std::nullopt, pairingKey);
    EXPECT_EQ(without.proof, u"Yz0FLWG1bLQLnwF5slKjdWXQwUUr3IZZDG82vMuoD7Y");
    EXPECT_FALSE(without.device);

    const auto handed = PlivRequest::relayAccount(relayAccount("https://relay.example/", "tok/en+1"), phoneCard,
                                                  phone(), mac, "p-7", pairingKey);
    EXPECT_EQ(handed.proof, u"SF5l35PRhyl-XGVxO4mghb8WD4DVCRJnbRhee2MfcOo");
    EXPECT_EQ(handed.action, PlivRequest::Action::account);
    EXPECT_FALSE(handed.hasAccount);

    const auto started = PlivRequest::startSession(u"napraw błąd"_qs, "/home/o/proj", CodeAgent::codex)
                             .provenForSession(phone(), mac, "p-7", pairingKey);
    EXPECT_EQ(started.proof, u"3GlKSiHJQcjTz0hGeYf2OTa6fN6Xm6uSo5gvAw05cx4");
    EXPECT_EQ(started.device, u"p-7");
    // Even a folder listing can be given a session proof. Making one does not depend on the action
    // being a session; the hello and capsule rows in the next test show that checking does.
    EXPECT_EQ(PlivRequest::folders().provenForSession(phone(), mac, "p-7", pairingKey).proof,
              u"mb_IzTOwJKEbqNRLLn6AD66HSZai0YI6wpMJxvLCE-E");
}

TEST(RequestProofs, TheMacBelievesOnlyWhatWasProven)
{
    const QByteArray mac = b64(computerKey);
    const QByteArray phonePub = b64(phoneKey);
    const auto sync = PlivRequest::sync(phoneCard, phone(), mac, false, "p-7", pairingKey);
    const auto syncWithAccount = PlivRequest::sync(phoneCard, phone(), mac, true, "p-7", pairingKey);
    const auto account = PlivRequest::relayAccount(relayAccount("https://relay.example/", "tok-en-1234567890"),
                                                   phoneCard, phone(), mac, "p-7", pairingKey);
    const auto session = PlivRequest::handOver("/home/o/proj", "s-1", CodeAgent::claude)
                             .provenForSession(phone(), mac, "p-7", pairingKey);
    const DeviceCard otherCard{key(computerKey), DeviceKind::ipad, u"Tablet"};
    // Keeps the phone's key but takes the other card's id, so the two no longer belong together.
    auto misnamedCard = phoneCard;
    misnamedCard.id = otherCard.id;

    enum Check { syncCheck, accountCheck, sessionCheck };
    // Takes the request by value, so an edit works on a copy and leaves the shared original
    // intact. The proof is not made anew after the edit, and so a row shows whether the edited
    // field is covered by it.
    const auto change = [](PlivRequest request, const std::function<void(PlivRequest&)>& edit) {
        edit(request);
        return request;
    };
    // A missing hasAccount is read as true. Removing it from a sync proven with false breaks the
    // proof, while removing it from one proven with true changes nothing.
    const struct {
        const char* what;
        // Proofs cover the exact text of a field: the other server differs from the proven one
        // only by a missing final slash, and the other token only by its last digit.
        PlivRequest request;
        Check check;
        bool valid;
        // Rows that name no pairing key are checked with the one the proofs were made with.
        QByteArray pairing = pairingKey;
    } rows[] = {
        {"sync as made", sync, syncCheck, true},
        {"sync with an account, as made", syncWithAccount, syncCheck, true},
        {"a phone without an account says nothing of it", change(sync, [](auto& r) { r.hasAccount.reset(); }),
         syncCheck, false},
        {"no word of an account reads as having one", change(syncWithAccount, [](auto& r) { r.hasAccount.reset(); }),
         syncCheck, true},
        {"another pairing id", change(sync, [](auto& r) { r.device = "p-8"; }), syncCheck, false},
        {"the legacy pairing", change(sync, [](auto& r) { r.device.reset(); }), syncCheck, false},
        {"someone else's card", change(sync, [&](auto& r) { r.card = otherCard; }), syncCheck, false},
        {"no card", change(sync, [](auto& r) { r.card.reset(); }), syncCheck, false},
        {"no proof", change(sync, [](auto& r) { r.proof.reset(); }), syncCheck, false},
        {"a sync proof under another action", change(sync, [](auto& r) { r.action = PlivRequest::Action::account; }),
         syncCheck, false},
        {"another pairing key", sync, syncCheck, false, "pairing-key-0123456788"},
        {"no pairing key", sync, syncCheck, false, {}},
        {"account as made", account, accountCheck, true},
        {"another token", change(account, [](auto& r) { r.account->token = "tok-en-1234567891"; }), accountCheck,
         false},
        {"another server",
         change(account, [](auto& r) { r.account->server = *UrlText::parse(u"https://relay.example"); }), accountCheck,
         false},
        {"no account", change(account, [](auto& r) { r.account.reset(); }), accountCheck, false},
        {"a sync proof on an account", change(sync, [](auto& r) { r.action = PlivRequest::Action::account; }),
         accountCheck, false},
        {"session as made", session, sessionCheck, true},
        {"another prompt", change(session, [](auto& r) { r.prompt = "s-2"; }), sessionCheck, false},
        {"another folder", change(session, [](auto& r) { r.folder = "/home/o"; }), sessionCheck, false},
        {"another agent", change(session, [](auto& r) { r.agent = "codex"; }), sessionCheck, false},
        {"another action", change(session, [](auto& r) { r.action = PlivRequest::Action::startSession; }), sessionCheck,
         false},
        {"a proven hello is no session",
         PlivRequest::hello("p-7", {}, {}, DeviceKey::legacy(pairingKey))
             .provenForSession(phone(), mac, "p-7", pairingKey),
         sessionCheck, false},
        {"a proven capsule command is no session",
         PlivRequest::capsuleCommand({}).provenForSession(phone(), mac, "p-7", pairingKey), sessionCheck, false},
        {"no pairing key on a session", session, sessionCheck, false, {}},
    };
    for (const auto& row : rows) {
        // The check sees only what encoding keeps, as on the real receiving side. An edited
        // request must still decode, or the exception would end the test before the remaining
        // rows; that is why the misnamed card is tried separately below.
        const auto request = received(row.request);
        bool valid = false;
        switch (row.check) {
        case syncCheck:
            valid = request.hasValidSyncProof(computer(), row.pairing);
            break;
        case accountCheck:
            valid = request.hasValidAccountProof(computer(), row.pairing);
            break;
        case sessionCheck:
            // The other two checks take no phone key and have the request's own card to go by.
            // Here the phone's public key must be passed in.
            valid = request.hasValidSessionProof(computer(), phonePub, row.pairing);
            break;
        }
        EXPECT_EQ(valid, row.valid) << row.what;
    }
    // No card whose id is not its key's passes the wire; one made here passes no check either.
    EXPECT_FALSE(change(sync, [&](auto& r) { r.card = misnamedCard; }).hasValidSyncProof(computer(), pairingKey));
    EXPECT_FALSE(change(account, [&](auto& r) { r.card = misnamedCard; }).hasValidAccountProof(computer(), pairingKey));
    // A session proof is checked against the key the Mac has on record, not one the request brings.
    EXPECT_FALSE(received(session).hasValidSessionProof(computer(), b64(computerKey), pairingKey));
}

TEST(RequestProofs, OnlyTheMakersOwnCardAndAUsableMacKeyMakeThem)
{
    const QByteArray mac = b64(computerKey);
    const DeviceCard otherCard{key(computerKey), DeviceKind::ipad, u"Tablet"};
    auto misnamedCard = phoneCard;
    misnamedCard.id = otherCard.id;
    const auto account = relayAccount("https://relay.example/", "tok-en-1234567890");
    // Gives the case of a SyncProofError, or nothing if the proof was made, so an unexpected
    // success fails the comparison.
    const auto failure = [](const std::function<void()>& make) -> std::optional<SyncProofError::Case> {
        try {
            make();
        } catch (const SyncProofError& error) {
            return error.which();
        }
        return std::nullopt;
    };
    using enum SyncProofError::Case;
    // The first card belongs to another key than the one making the proof. The misnamed one has
    // the right key under a foreign id, so comparing keys alone would let it through.
    EXPECT_EQ(failure([&] { (void)PlivRequest::sync(otherCard, phone(), mac, true, "p", pairingKey); }), cardMismatch);
    EXPECT_EQ(failure([&] { (void)PlivRequest::sync(misnamedCard, phone(), mac, true, "p", pairingKey); }),
              cardMismatch);
    EXPECT_EQ(failure([&] { (void)PlivRequest::relayAccount(account, otherCard, phone(), mac, "p", pairingKey); }),
              cardMismatch);
    EXPECT_EQ(failure([&] { (void)PlivRequest::relayAccount(account, misnamedCard, phone(), mac, "p", pairingKey); }),
              cardMismatch);
    // These lengths lie one byte either side of the 32 that a public key has. The card is the
    // phone's own here, so the peer key is the only thing wrong.
    for (const qsizetype size : {31, 33}) {
        const QByteArray peer(size, 'k');
        EXPECT_EQ(failure([&] { (void)PlivRequest::sync(phoneCard, phone(), peer, true, "p", pairingKey); }),
                  badMacKey);
        EXPECT_EQ(failure([&] { (void)PlivRequest::folders().provenForSession(phone(), peer, "p", pairingKey); }),
                  badMacKey);
    }
}
