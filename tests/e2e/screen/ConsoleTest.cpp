// The operator console of the real program against the stand-in console server, driven from outside: the
// console link handed to a second start, the keyboard and the mouse on a virtual screen, the clipboard,
// and the server's own command line for what the owner types there.
#include "tests/e2e/screen/ScreenReader.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

using namespace plivok::e2e;
namespace test = plivok::test;

namespace {

/// The stand-in server on loopback, with a state folder of its own.
struct Serwer {
    fs::path stan = test::freshFolder("serwer");
    QProcess process;
    QByteArray said;

    Serwer()
    {
        process.start(QString::fromStdString((bin() / "plivok-serwer").string()),
                      {"--stan", QString::fromStdString(stan.string()), "--http"});
        EXPECT_TRUE(test::waitFor(
            [this] {
                process.waitForReadyRead(50);
                said += process.readAllStandardOutput();
                return said.contains("\nkey-id ");
            },
            30s))
            << process.readAllStandardError().constData();
    }
    ~Serwer() { stop(process); }

    /// What the server printed after `word` on its line.
    [[nodiscard]] QString printed(const char* word) const
    {
        for (const auto& line : said.split('\n'))
            if (line.startsWith(QByteArray(word) + ' '))
                return QString::fromUtf8(line.mid(qsizetype(std::strlen(word)) + 1)).section(u' ', 0, 0);
        return {};
    }

    /// Runs the server's command line as the owner would in its terminal.
    QProcess::ExitStatus run(const QString& line, QByteArray* out = nullptr) const
    {
        QProcess shell;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PLIVOK_SERWER_STAN", QString::fromStdString(stan.string()));
        environment.insert("PATH", QString::fromStdString(bin().string()) + ":/usr/bin:/bin");
        shell.setProcessEnvironment(environment);
        shell.start("/bin/sh", {"-c", line});
        EXPECT_TRUE(shell.waitForFinished(30'000));
        if (out)
            *out = shell.readAllStandardOutput() + shell.readAllStandardError();
        EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().constData();
        return shell.exitStatus();
    }
};

/// Saves what the screen shows, when PLIVOK_E2E_SHOTS names a folder for the pictures.
void shot(const char* name)
{
    const auto folder = qEnvironmentVariable("PLIVOK_E2E_SHOTS");
    if (folder.isEmpty())
        return;
    fs::create_directories(folder.toStdString());
    tool("import", {"-window", "root", folder + u'/' + QString::fromLatin1(name) + ".png"});
}

QByteArray clipboard()
{
    return tool("xclip", {"-o", "-selection", "clipboard"});
}

} // namespace

class Console : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The key must stay in software here; the machine's own TPM is never touched by a test.
        if (::access("/dev/tpmrm0", F_OK) == 0)
            GTEST_SKIP() << "this machine has a TPM, which the console would take for its key";
        fs::create_directories(owner.config / "Plivok");
        std::ofstream(owner.config / "Plivok" / "settings.json") << R"({"secretStore":"file","powitanieGotowe":true})";
        ScreenReader::tell(owner);
        ASSERT_TRUE(desk.registerService("org.freedesktop.ScreenSaver"));
        program = owner.start({});
        ASSERT_TRUE(test::waitFor([] { return Tray::icons() == 1; }, 60s))
            << program->readAllStandardError().constData();
    }

    [[nodiscard]] QStringList shown() const { return reader.names(program->processId()); }

    /// Waits until the window shows `name`, and tells what it showed instead when it does not.
    bool waitShown(const QString& name, std::chrono::milliseconds limit = 60s)
    {
        if (test::waitFor([&] { return shown().contains(name); }, limit))
            return true;
        ADD_FAILURE() << "not shown: " << name.toStdString() << "\nshown: " << shown().join(" | ").toStdString();
        return false;
    }

    /// Clicks the button of that name, once the console's window has the keyboard.
    void click(const QString& name)
    {
        std::optional<QRect> button;
        ASSERT_TRUE(test::waitFor(
            [&] { return (button = reader.where(program->processId(), name, "push button")).has_value(); }, 60s))
            << name.toStdString() << "\nshown: " << shown().join(" | ").toStdString();
        ASSERT_TRUE(test::waitFor([&] { return focusedProcess() == program->processId(); }, 30s));
        const auto centre = button->center();
        tool("xdotool", {"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
    }

    /// Clicks the button until `done` holds: a view that is still fading in may let a click pass.
    void clickUntil(const QString& name, const std::function<bool()>& done)
    {
        for (int attempt = 0; attempt < 6 && !done(); ++attempt) {
            click(name);
            QElapsedTimer waited;
            waited.start();
            while (!done() && waited.elapsed() < 10'000)
                QThread::msleep(100);
        }
        ASSERT_TRUE(done()) << name.toStdString() << "\nshown: " << shown().join(" | ").toStdString();
    }

    [[nodiscard]] std::function<bool()> showing(const QString& name) const
    {
        return [this, name] { return shown().contains(name); };
    }

    /// Answers the key's prompt with the passphrase, and its repetition when it asks for one.
    void answerPrompt(bool repeat)
    {
        ASSERT_TRUE(waitShown(repeat ? "Powtórz hasło" : "Hasło"));
        shot(repeat ? "3-nowe-haslo" : "5-haslo");
        const auto typeInto = [this](const QString& field) {
            std::optional<QRect> box;
            for (const char* role : {"password text", "text", "entry"})
                if ((box = reader.where(program->processId(), field, QString::fromLatin1(role))))
                    break;
            ASSERT_TRUE(box) << field.toStdString();
            const auto centre = box->center();
            tool("xdotool", {"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
            tool("xdotool", {"type", "--delay", "30", passphrase});
        };
        typeInto("Hasło");
        if (repeat)
            typeInto("Powtórz hasło");
        shot(repeat ? "3-nowe-haslo-wpisane" : "5-haslo-wpisane");
        press("Return");
    }

    ~Console() override { QDBusConnection::disconnectFromBus("desk"); }

    Tray tray;
    ScreenReader reader;
    // The desktop's screen saver, which says when the screen locks.
    QDBusConnection desk = QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), "desk");
    Owner owner;
    Serwer serwer;
    Owner::Running program;
    const QString passphrase = "zielone jabłko 42";
};

TEST_F(Console, AnOwnerMakesAKeyEnrolsItConnectsOpensAndClosesByHandAndWithTheScreen)
{
    // The link handed to a second start asks first, with the key id the server printed.
    const auto link = serwer.printed("link");
    const auto keyId = serwer.printed("key-id");
    ASSERT_TRUE(link.startsWith("vesmarick://reruvu?")) << serwer.said.constData();
    auto second = owner.start({link});
    ASSERT_TRUE(second->waitForFinished(30'000));
    EXPECT_EQ(second->exitCode(), 0);
    QString grouped;
    for (qsizetype i = 0; i < keyId.size(); i += 4)
        grouped += (i ? " " : "") + keyId.mid(i, 4);
    ASSERT_TRUE(waitShown(grouped));
    shot("1-potwierdzenie");
    // Put off for now: this computer has no key yet, and one is made behind a new passphrase.
    clickUntil("Anuluj", [&] { return !shown().contains(grouped); });
    clickUntil("Zrób klucz", showing("Powtórz hasło"));
    shot("2-zrob-klucz");
    answerPrompt(true);
    ASSERT_TRUE(waitShown("Kopiuj polecenie dla serwera"));
    shot("4-klucz");

    // The owner's line, as the clipboard holds it, names this computer's key, the owner's first name and
    // the computer, each word quoted for the shell; run in the server's terminal, it admits the key.
    clickUntil("Kopiuj polecenie dla serwera", showing("Skopiowane"));
    QByteArray line;
    ASSERT_TRUE(test::waitFor([&] { return (line = clipboard()).startsWith("sudo "); }, 30s)) << line.constData();
    const QString gecos = QString::fromLocal8Bit(::getpwuid(::getuid())->pw_gecos).section(u',', 0, 0);
    const QString first = gecos.trimmed().isEmpty() ? "Ty" : gecos.trimmed().section(u' ', 0, 0);
    const QRegularExpression expected("^sudo plivok-serwer reruvu wlasciciel ([A-Za-z0-9_-]{40,}) '"
                                      + QRegularExpression::escape(first) + "' '"
                                      + QRegularExpression::escape(QSysInfo::machineHostName()) + "'$");
    const auto match = expected.match(QString::fromUtf8(line));
    ASSERT_TRUE(match.hasMatch()) << line.constData();
    QByteArray admitted;
    serwer.run(QString::fromUtf8(line).mid(5), &admitted);
    EXPECT_TRUE(admitted.startsWith("owner ")) << admitted.constData();
    {
        std::ifstream in(serwer.stan / "stan.json");
        const std::string state{std::istreambuf_iterator<char>(in), {}};
        EXPECT_NE(state.find(match.captured(1).toStdString()), std::string::npos);
    }

    // The link handed over again asks once more; connected, the console opens behind the passphrase.
    auto third = owner.start({link});
    ASSERT_TRUE(third->waitForFinished(30'000));
    ASSERT_TRUE(waitShown(grouped));
    clickUntil("Połącz", [&] { return !shown().contains(grouped); });

    // Opening asks for the passphrase and the panel opens.
    clickUntil("Otwórz", showing("Hasło"));
    answerPrompt(false);
    ASSERT_TRUE(test::waitFor([&] { return !shown().contains("Otwórz") && !shown().contains("Otwieram"); }, 60s))
        << shown().join(" | ").toStdString();
    shot("6-otwarty");

    // Ctrl+L closes the session, and the lock view says why.
    ASSERT_TRUE(test::waitFor([&] { return focusedProcess() == program->processId(); }, 30s));
    press("ctrl+l");
    ASSERT_TRUE(waitShown("Zamknięty ręcznie."));
    shot("7-zamkniety-recznie");

    // Opened again, it closes with the screen when the desktop locks it.
    clickUntil("Otwórz", showing("Hasło"));
    answerPrompt(false);
    ASSERT_TRUE(test::waitFor([&] { return !shown().contains("Otwórz") && !shown().contains("Otwieram"); }, 60s))
        << shown().join(" | ").toStdString();
    auto signal =
        QDBusMessage::createSignal("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged");
    signal << true;
    desk.send(signal);
    ASSERT_TRUE(waitShown("Zamknął się razem z ekranem."));
    shot("8-zamkniety-z-ekranem");
}
