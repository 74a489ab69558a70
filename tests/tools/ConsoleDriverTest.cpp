#include "tools/serwer/StandInSerwer.h"

#include "platform/KeychainSecretStore.h"
#include "platform/SecretServiceKeychain.h"

#include "tests/kit/console/Swtpm.h"
#include "tests/platform/PrivateKeyring.h"
#include "tests/support/TempHome.h"

#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

using namespace plivok;
using Doc = nlohmann::json;

namespace {

// plivok-console as an operator runs it: commands on standard input, the passphrase on descriptor 3.
class Driver {
public:
    /// `extra` are further arguments; with "--keyring" the driver keeps the test's session bus.
    Driver(const std::string& link, const std::filesystem::path& state, const QStringList& extra = {})
    {
        int fds[2];
        // Both ends close on exec, so the child of a second Driver does not inherit this write
        // end. The copy that dup2 makes for descriptor 3 does not carry the flag.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipe");
        secrets_ = fds[1];
        const int readEnd = fds[0];
        static constexpr char secret[] = "hasło operatora do testów\n";
        // Twenty lines of 28 bytes, 560 in all, are far below a pipe's capacity, so this does not
        // block although nobody reads yet. The array's final zero is left out.
        for (int i = 0; i < 20; ++i)
            (void)!::write(secrets_, secret, sizeof secret - 1);
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        // The path names no socket, so without the argument the child finds no session bus and no
        // keyring behind it.
        if (!extra.contains("--keyring"))
            environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        process_.setProcessEnvironment(environment);
        // Runs in the child between fork and exec; the parent's own descriptor 3 is untouched.
        process_.setChildProcessModifier([readEnd] { ::dup2(readEnd, 3); });
        process_.start(qEnvironmentVariable("PLIVOK_BIN") + "/plivok-console",
                       QStringList{"--link", QString::fromStdString(link), "--state",
                                   QString::fromStdString(state.string()), "--secret-fd", "3"}
                           + extra);
        ::close(readEnd);
        // Nothing has been sent yet: the program closes its own start with an end line for "wait",
        // and the constructor blocks until that comes.
        started_ = lines("wait");
    }
    ~Driver()
    {
        // The end of standard input is the program's cue to finish, and it has 10 s before it is
        // killed. The passphrase pipe is closed last, so a program still finishing sees no end of
        // file on it.
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000))
            process_.kill();
        ::close(secrets_);
    }

    /// What the start printed: the model's state once it loaded the key and took the link's server.
    [[nodiscard]] const std::vector<Doc>& started() const { return started_; }

    /// Runs a command; every line it printed until its end.
    std::vector<Doc> run(const std::string& command) { return send(command, false); }
    /// Runs a command that must fail; its last line says why.
    std::vector<Doc> refused(const std::string& command) { return send(command, true); }

    /// The last value a command's run gave `field`.
    static Doc last(const std::vector<Doc>& lines, const std::string& field)
    {
        // Stays null when no line reports the field, which the tests use to show that something
        // did not happen.
        Doc value;
        // The loop does not stop at a match: a field may be reported several times in one run, and
        // the final value counts.
        for (const auto& line : lines)
            if (line.value("zmiana", "") == field)
                value = line["wartosc"];
        return value;
    }

    /// The first line of a command's run that holds `member`, or null. The model's own lines (a timer's
    /// tick and what it refreshed) may come before the command's.
    static Doc said(const std::vector<Doc>& lines, const std::string& member)
    {
        for (const auto& line : lines)
            if (line.contains(member))
                return line;
        return nullptr;
    }

private:
    std::vector<Doc> send(const std::string& command, bool failing)
    {
        process_.write(QByteArray::fromStdString(command + "\n"));
        // The end line carries only the command's first word, so "send {...}" waits for "send".
        // Without a space find gives npos, and the whole command is the word.
        return lines(command.substr(0, command.find(' ')), failing);
    }

    std::vector<Doc> lines(const std::string& command, bool failing = false)
    {
        std::vector<Doc> read;
        for (;;) {
            // Output may arrive in pieces, so this waits until a full line is there; 30 s without
            // new output throws instead of hanging the test.
            while (!process_.canReadLine())
                if (!process_.waitForReadyRead(30000))
                    throw std::runtime_error("plivok-console said nothing more after " + command);
            const auto line = Doc::parse(process_.readLine().toStdString());
            read.push_back(line);
            if (line.value("koniec", "") == command) {
                // "blad" on the end line marks a failed command, and its presence must match what
                // the caller expected, so run() also reports a command that was refused. The lines
                // are returned either way.
                EXPECT_EQ(line.contains("blad"), failing) << command << ": " << line.dump();
                return read;
            }
        }
    }

    QProcess process_;
    int secrets_ = -1;
    std::vector<Doc> started_;
};

// What plivok-console keeps in the desktop's keyring, read as any client of it would.
std::optional<QByteArray> keyInKeyring()
{
    // Asks the keyring directly, past the console, so the stored bytes can be compared whatever
    // the console reports.
    return KeychainSecretStore(std::make_shared<SecretServiceKeychain>(), std::nullopt).load("reruvu.klucz");
}

} // namespace

TEST(ConsoleDriver, TwoOperatorsAgainstTheStandInServer)
{
    StandInSerwer server({.stan = test::freshFolder("serwer"), .fixtures = PLIVOK_SERWER_FIXTURES});
    server.start();
    Driver owner(server.link(), test::freshFolder("wlasciciel"));
    const auto ownerKey = Driver::last(owner.run("key"), "klucz");
    const auto unknown = Driver::last(owner.run("open"), "stan");
    EXPECT_EQ(unknown["powod"], "Serwer nie zna klucza tego komputera.") << "before the owner admitted the key";
    // The first owner goes into the server's state directly, as no admitted key exists yet that
    // could send a command. An empty result means it was accepted.
    ASSERT_EQ(server.stan().enrolOwner(ownerKey["pub"], "Ala", "biurko", 1798538400), std::nullopt);
    auto opened = owner.run("open");
    EXPECT_EQ(Driver::last(opened, "stan")["stan"], "otwarty");
    const auto chain = Driver::last(opened, "lancuch");
    EXPECT_EQ(chain["stan"], "caly");
    // The count doubles as the number of the newest entry: with 3 entries, entry 3 is rewritten
    // and the expected text names 3.
    const auto head = chain["ile"].get<std::int64_t>();

    // The entry this computer verified last is rewritten on the server.
    server.faults().rewriteEntry(head);
    EXPECT_EQ(Driver::last(owner.run("chain"), "lancuch")["tekst"],
              "Wpis nr " + std::to_string(head) + " nie jest już tym, który ten komputer widział.");
    // Undone so that the commands below meet the true chain again.
    server.faults().clear();

    // The owner admits an administrator, alone and so at once.
    Driver admin(server.link(), test::freshFolder("administrator"));
    // The two programs share nothing but the server, so the test itself carries the public key
    // from one to the other's command.
    const auto adminKey = Driver::last(admin.run("key"), "klucz");
    const Doc card = {
        {"rodzaj", "dodaj_osobe"},
        {"dane", {{"klucz", adminKey["pub"]}, {"imie", "Bartek"}, {"rola", "administrator"}, {"urzadzenie", "laptop"}}},
        {"powod", "nowy administrator"}};
    EXPECT_EQ(Driver::last(owner.run("send " + card.dump()), "karta")["wynik"]["stan"], "wykonane");

    // A two-key command of the administrator waits for the owner's key, who signs the very content.
    EXPECT_EQ(Driver::last(admin.run("open"), "stan")["stan"], "otwarty");
    const Doc limit = {
        {"rodzaj", "zmien_limit"}, {"dane", {{"nazwa", "kody"}, {"wartosc", 5}}}, {"powod", "więcej kodów"}};
    // One administrator's key leaves the command waiting; its id is what the owner's commands
    // refer to.
    const auto waiting = Driver::last(admin.run("send " + limit.dump()), "karta")["wynik"];
    EXPECT_EQ(waiting["stan"], "czeka");
    const auto id = waiting["id"].get<std::string>();
    // The command was sent by the other program, so the owner's model is brought up to date before
    // it is asked for the content.
    owner.run("refresh");
    const auto shown = Driver::said(owner.run("signed " + id), "tresc");
    ASSERT_TRUE(shown.is_object()) << "no signed content shown";
    // The content is JSON text inside a JSON string, hence the second parse. Comparing it with
    // what was sent shows that the owner signs that same command.
    const auto content = Doc::parse(shown.at("tresc").get<std::string>());
    EXPECT_EQ(content["rodzaj"], "zmien_limit");
    EXPECT_EQ(content["dane"], limit["dane"]);
    owner.run("cosign " + id);
    // Looks at the server's own record, not at what either console says about it.
    server.stan().with([&](Doc& state) {
        for (const auto& command : state["polecenia"])
            if (command["id"] == id)
                EXPECT_EQ(command["stan"], "wykonane");
    });

    // Closed doors end every session but the owner's.
    EXPECT_EQ(Driver::last(owner.run(R"(send {"rodzaj":"zamknij_drzwi","powod":"przerwa"})"), "karta")["wynik"]["stan"],
              "wykonane");
    const auto refused = Driver::last(admin.run("refresh"), "stan");
    EXPECT_EQ(refused["stan"], "zamkniety");
    // Either reason can end the session, so both texts are accepted.
    EXPECT_TRUE(refused["powod"] == "Drzwi są zamknięte: wchodzą tylko klucze właściciela."
                || refused["powod"] == "Sesja na serwerze się skończyła.")
        << refused.dump();
}

TEST(ConsoleDriver, ALockedKeyringNeverLosesTheKeyAndOpensOnceUnlocked)
{
    test::PrivateKeyring::ensureUnlocked();
    StandInSerwer server({.stan = test::freshFolder("serwer"), .fixtures = PLIVOK_SERWER_FIXTURES});
    server.start();
    // The block ends the first program before the keyring is locked, so the second one has only
    // the stored key and the state folder to start from.
    const auto state = test::freshFolder("operator");
    {
        Driver first(server.link(), state, {"--keyring", "yes"});
        const auto key = Driver::last(first.run("key"), "klucz");
        ASSERT_EQ(server.stan().enrolOwner(key["pub"], "Ala", "biurko", 1798538400), std::nullopt);
    }
    const auto stored = keyInKeyring();
    ASSERT_TRUE(stored);

    test::PrivateKeyring::lock();
    Driver second(server.link(), state, {"--keyring", "yes"});
    const auto stan = Driver::last(second.started(), "stan");
    EXPECT_EQ(stan["stan"], "kluczNieczytelny") << stan.dump();
    EXPECT_FALSE(stan["powod"].get<std::string>().empty());
    // A key that cannot be read is not a missing key: one made now would differ from the key the
    // server has admitted.
    const auto refused = second.refused("key");
    EXPECT_TRUE(Driver::last(refused, "klucz").is_null()) << "no key was made";
    // No "stan" line in the run gives a null document, which compares equal to nullptr.
    EXPECT_EQ(Driver::last(second.run("open"), "stan"), nullptr) << "nothing opens without the key";

    test::PrivateKeyring::ensureUnlocked();
    EXPECT_EQ(keyInKeyring(), stored) << "the stored key is byte for byte what it was";
    // The console looks for the key again by itself.
    Doc seen;
    // Each pass sends "wait" and looks for a report of the key; 40 passes with 250 ms of sleep
    // allow 10 s, plus the time the commands take.
    for (int tries = 0; tries < 40 && seen.is_null(); ++tries) {
        seen = Driver::last(second.run("wait"), "klucz");
        if (seen.is_null())
            QThread::msleep(250);
    }
    ASSERT_FALSE(seen.is_null()) << "the key was not read after the keyring unlocked";
    EXPECT_EQ(Driver::last(second.run("open"), "stan")["stan"], "otwarty");
}

TEST(ConsoleDriver, AChipThatRefusesItsStorageKeyStillGetsAKeyThatOpens)
{
    test::Swtpm chip{test::freshFolder("tpm")};
    chip.setOwnerPassword("właściciel");
    StandInSerwer server({.stan = test::freshFolder("serwer"), .fixtures = PLIVOK_SERWER_FIXTURES});
    server.start();
    Driver console(server.link(), test::freshFolder("operator"), {"--tpm", QString::fromLatin1(chip.tcti())});
    const auto key = Driver::last(console.run("key"), "klucz");
    // The owner password set on the chip is not passed to the console, so the key is expected with
    // "programowy" true; the lines after it show that the server admits such a key and opens a
    // session for it.
    EXPECT_EQ(key["programowy"], true);
    ASSERT_EQ(server.stan().enrolOwner(key["pub"], "Ala", "biurko", 1798538400), std::nullopt);
    EXPECT_EQ(Driver::last(console.run("open"), "stan")["stan"], "otwarty");
}
