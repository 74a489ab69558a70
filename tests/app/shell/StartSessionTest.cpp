#include "app/shell/InboxDrop.h"
#include "app/shell/StationAgents.h"
#include "kit/identity/KeyBytes.h"
#include "kit/link/OutgoingItem.h"
#include "kit/link/Uplink.h"
#include "tests/agents/StubTools.h"
#include "tests/app/hub/StationHarness.h"

#include <fstream>

using namespace plivok;
using namespace plivok::test;
using namespace std::chrono_literals;

namespace {

const QString unrecognised =
    QStringLiteral("Komputer nie rozpoznał tego urządzenia. Zaktualizuj Plivok i połącz ponownie.");
const QString sessionID = QStringLiteral("0F6E2B8C-2E86-4A8B-9A53-2B7B9E7A4D11");

QString text(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

// A phone paired and synced with a Station on loopback, whose coding sessions run stand-in tools.
struct Phone : StubTools {
    RecordingRelay relay;
    Harness h;
    PairingLink link;
    QByteArray macKey;
    DeviceIdentity phone{X25519::PrivateKey::generate()};
    DeviceCard card{phone, DeviceKind::iphone, u"Telefon"};
    ProcessRunner runner{h.clock};
    std::shared_ptr<const InboxDrop> inbox = std::make_shared<const InboxDrop>(root / "support" / "Claude");
    StationAgents agents{
        {.station = *h.station, .places = places(), .runner = runner, .clock = h.clock, .drop = inbox}};
    std::vector<QString> started, failures;

    Phone()
    {
        install("claude");
        install("codex");
        claudeTrusts({{project, true}});
        say("agents", R"([{"id":"1a2b3c","kind":"background","pid":7,"status":"idle","sessionId":")"
                          + sessionID.toStdString() + R"("}])");
        h.station->setRelay(&relay);
        h.station->setAgents(&agents);
        h.station->onSession = [this](const PlivSession& session) { started.push_back(session.id); };
        h.station->onSessionFailed = [this](const QString& reason) { failures.push_back(reason); };
        link = *h.station->legacyPairingLink();
        macKey = bytesOf(relay.key.publicKey()).toByteArray();
        EXPECT_FALSE(
            ask(PlivRequest::hello(std::nullopt, QStringLiteral("iPhone"), std::nullopt, link.deviceKey())).error);
        EXPECT_FALSE(ask(PlivRequest::sync(card, phone.privateKey(), macKey, true, std::nullopt, link.key)).error);
    }
    // The Station goes first: its watch runs on the agents.
    ~Phone() { h.station.reset(); }

    PlivResponse ask(PlivRequest request, std::vector<OutgoingItem> items = {})
    {
        return test::run(
            Uplink::request(std::move(request), std::move(items), h.endpoint(), link.deviceKey(), h.clock, 30s));
    }
    [[nodiscard]] PlivRequest proven(const PlivRequest& request) const
    {
        return request.provenForSession(phone.privateKey(), macKey, std::nullopt, link.key);
    }
    [[nodiscard]] PlivRequest start(const QString& prompt, const QString& folder,
                                    std::optional<QString> agent = std::nullopt) const
    {
        auto request = PlivRequest::startSession(prompt, folder, CodeAgent::claude);
        request.agent = std::move(agent);
        return proven(request);
    }
    [[nodiscard]] bool launched() const { return fs::exists(stub / "args"); }
};

} // namespace

TEST(StartSession, ThePhonesPromptReachesTheToolAsOneInertArgumentInTheChosenFolder)
{
    Phone p;
    const auto note = p.root / "notatka.txt";
    std::ofstream(note) << "lista";
    const QString prompt = QStringLiteral("--help $(touch pwned) \"a\" 'b' `id`; touch pwned");
    const auto reply = p.ask(p.start(QStringLiteral("\n  ") + prompt + QStringLiteral("  \n\n"), text(p.project)),
                             {OutgoingItem::file(note)});

    ASSERT_FALSE(reply.error) << reply.error->toStdString();
    ASSERT_TRUE(reply.session);
    ASSERT_EQ(p.h.station->sessions().size(), 1u);
    const auto& kept = p.h.station->sessions().front();
    ASSERT_EQ(kept.attachments.size(), 1u);
    const fs::path saved = kept.attachments.front().toStdString();
    EXPECT_TRUE(fs::exists(saved));
    const QString title = QStringLiteral("help $(touch pwned) \"a\" 'b' `id`; touch pwned");
    const std::vector<QString> expected{
        u"--bg"_qs,
        u"--permission-mode"_qs,
        u"auto"_qs,
        u"--remote-control="_qs + title,
        u"--name="_qs + title,
        u"--add-dir"_qs,
        text(saved.parent_path()),
        u"--"_qs,
        prompt + QStringLiteral("\n\nZałączniki z iPhone'a (przez Plivok):\n- ") + text(saved),
    };
    EXPECT_EQ(p.recordedArguments(), expected);
    EXPECT_EQ(p.recordedFolder(), text(p.project));
    for (const auto& where : {p.project, p.stub, p.home, p.root})
        EXPECT_FALSE(fs::exists(where / "pwned")) << where;

    EXPECT_EQ(reply.session->id, sessionID);
    EXPECT_EQ(reply.session->name, title);
    EXPECT_EQ(reply.session->folder, text(p.project));
    EXPECT_EQ(reply.session->agent, CodeAgent::claude);
    EXPECT_EQ(kept.prompt, prompt);
    EXPECT_EQ(kept.backgroundID, u"1a2b3c");
    EXPECT_EQ(p.started, std::vector{sessionID});
    EXPECT_TRUE(p.failures.empty());
    EXPECT_EQ(p.h.station->tab(), Station::Tab::sessions);
    EXPECT_TRUE(p.h.station->hasReceived());
}

TEST(StartSession, AHandOverWaitsInTheInboxAndTheHookIsRegistered)
{
    Phone p;
    fs::create_directories(p.home / ".claude");
    const auto shot = p.root / "zrzut.png";
    std::ofstream(shot) << "png";
    auto request = PlivRequest::handOver(text(p.project), QStringLiteral("popraw to"), CodeAgent::claude);
    const auto reply = p.ask(p.proven(request), {OutgoingItem::file(shot)});

    ASSERT_FALSE(reply.error) << reply.error->toStdString();
    EXPECT_FALSE(p.launched());
    std::vector<fs::path> waiting;
    for (const auto& entry : fs::directory_iterator(p.root / "support/Claude/czeka"))
        waiting.push_back(entry.path());
    ASSERT_EQ(waiting.size(), 1u);
    QFile parcel(waiting.front());
    ASSERT_TRUE(parcel.open(QIODevice::ReadOnly));
    const auto lines = QString::fromUtf8(parcel.readAll()).split(u'\n');
    EXPECT_EQ(lines.front(), text(p.project));
    QFile settings(p.home / ".claude/settings.json");
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_TRUE(settings.readAll().contains("support/Claude/hak.zsh"));
    EXPECT_TRUE(p.h.station->hasReceived());
}

TEST(StartSession, ACodexRunStartsInAFolderOnlyCodexTrusts)
{
    Phone p;
    const auto other = p.root / "elsewhere" / "tool";
    fs::create_directories(other);
    p.codexTrusts({other});
    p.say("events", "Welcome to the login shell\n"
                    R"({"type":"thread.started","thread_id":"5b0c2d3e-4f50-4a61-8b72-9c83d94ea5fb"})"
                    "\n");
    const auto reply = p.ask(p.start(QStringLiteral("-v napraw testy"), text(other), QStringLiteral("codex")));

    ASSERT_FALSE(reply.error) << reply.error->toStdString();
    ASSERT_TRUE(reply.session);
    EXPECT_EQ(reply.session->agent, CodeAgent::codex);
    EXPECT_EQ(reply.session->id, u"5b0c2d3e-4f50-4a61-8b72-9c83d94ea5fb");
    EXPECT_FALSE(reply.session->link);
    const std::vector<QString> expected{
        u"exec"_qs, u"--json"_qs, u"--approve-for-me"_qs, u"--skip-git-repo-check"_qs, u"--"_qs, u"-v napraw testy"_qs};
    EXPECT_EQ(p.recordedArguments(), expected);
    EXPECT_EQ(p.recordedFolder(), text(other));
    const auto& kept = p.h.station->sessions().front();
    ASSERT_TRUE(kept.log);
    EXPECT_EQ(fs::status(kept.log->toStdString()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST(StartSession, RefusalsLaunchNothingAndSayWhy)
{
    Phone p;
    const auto stranger = p.root / "obcy";
    fs::create_directories(stranger);
    auto changedAfterProving = p.start(QStringLiteral("popraw"), text(p.project));
    changedAfterProving.prompt = QStringLiteral("usuń wszystko");
    auto unknownToolUnproven = p.start(QStringLiteral("popraw"), text(p.project), QStringLiteral("inny"));
    unknownToolUnproven.proof = p.start(QStringLiteral("popraw"), text(p.project)).proof;

    const struct {
        const char* what;
        PlivRequest request;
        QString error;
    } cases[] = {
        {"a blank prompt", p.start(QStringLiteral(" \n\t\n"), text(p.project)), u"Brakuje promptu albo folderu"_qs},
        {"no folder", p.proven(PlivRequest::startSession(u"popraw"_qs, QString(), CodeAgent::claude)),
         u"Brakuje promptu albo folderu"_qs},
        {"a prompt changed after proving", changedAfterProving, unrecognised},
        {"an unknown tool with a bad proof", unknownToolUnproven, unrecognised},
        {"an unknown tool", p.start(QStringLiteral("popraw"), text(p.project), QStringLiteral("inny")),
         u"Zaktualizuj Plivok na komputerze"_qs},
        {"a folder nobody trusted", p.start(QStringLiteral("popraw"), text(stranger)),
         u"Otwórz ten folder raz w Claude Code"_qs},
        {"a trusted folder with a trailing slash", p.start(QStringLiteral("popraw"), text(p.project) + u'/'),
         u"Otwórz ten folder raz w Claude Code"_qs},
        {"Codex in a folder nobody trusted", p.start(QStringLiteral("popraw"), text(stranger), QStringLiteral("codex")),
         u"Otwórz ten folder raz w Codexie"_qs},
    };
    for (const auto& row : cases) {
        const auto reply = p.ask(row.request);
        EXPECT_EQ(reply.error, row.error) << row.what;
        EXPECT_FALSE(reply.session) << row.what;
    }
    EXPECT_FALSE(p.launched());
    EXPECT_TRUE(p.h.station->sessions().empty());
    EXPECT_TRUE(p.failures.empty());
    EXPECT_FALSE(p.h.station->hasReceived());
}

TEST(StartSession, AFailedLaunchIsToldToThePhoneAndTheDesk)
{
    const struct {
        const char* output;
        int status;
        QString error;
    } cases[] = {
        {"This folder is not trusted", 0, u"Otwórz ten folder raz w Claude Code"_qs},
        {"crashed", 1, u"Sesja nie ruszyła"_qs},
    };
    for (const auto& row : cases) {
        Phone p;
        p.say("launch", row.output);
        p.say("status", std::to_string(row.status));
        const auto reply = p.ask(p.start(QStringLiteral("popraw"), text(p.project)));
        EXPECT_EQ(reply.error, row.error) << row.output;
        EXPECT_EQ(p.failures, std::vector{row.error}) << row.output;
        EXPECT_TRUE(p.launched());
        EXPECT_TRUE(p.h.station->sessions().empty());
        EXPECT_TRUE(p.started.empty());
    }
}
