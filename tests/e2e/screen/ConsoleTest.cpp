// The operator console of the real program against the stand-in console server, driven from outside: the
// console link handed to a second start, the keyboard and the mouse on a virtual screen, the clipboard,
// and the server's own command line for what the owner types there.
#include "tests/e2e/screen/ConsoleDesk.h"

#include <QRegularExpression>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

using namespace plivok::e2e;
namespace test = plivok::test;

class Console : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The key must stay in software here; the machine's own TPM is never touched by a test.
        if (::access("/dev/tpmrm0", F_OK) == 0)
            GTEST_SKIP() << "this machine has a TPM, which the console would take for its key";
        ASSERT_TRUE(screenSaver.registerService("org.freedesktop.ScreenSaver"));
        desk.start();
        ASSERT_TRUE(test::waitFor([] { return Tray::icons() == 1; }, 60s))
            << desk.program->readAllStandardError().constData();
    }

    ~Console() override { QDBusConnection::disconnectFromBus("desk"); }

    /// The owner's line for the server's terminal, as the lock view copies it.
    QString copyOwnerLine(const ConsoleDesk& at) const
    {
        at.clickUntil("Kopiuj polecenie dla serwera", at.showing("Skopiowane"));
        QByteArray line;
        EXPECT_TRUE(test::waitFor([&] { return (line = at.clipboard()).startsWith("sudo "); }, 30s))
            << line.constData();
        return QString::fromUtf8(line);
    }

    /// A key id as the console shows it, in groups of four.
    static QString grouped(const QString& keyId)
    {
        QString out;
        for (qsizetype i = 0; i < keyId.size(); i += 4)
            out += (i ? " " : "") + keyId.mid(i, 4);
        return out;
    }

    /// Makes this computer's key behind the passphrase, from the lock view without a key.
    void makeKey(const ConsoleDesk& at, const QString& who) const
    {
        at.clickUntil("Zrób klucz", at.showing("Powtórz hasło"));
        at.answerPrompt(passphrase, true, who + "-nowe-haslo");
        // A software key comes from the passphrase slowly, more so on a loaded machine.
        ASSERT_TRUE(at.waitShown("Kopiuj polecenie dla serwera", 180s));
        at.shot(who + "-klucz");
    }

    /// Connects with the link pasted into the lock view, confirming the server's key id.
    static void connect(const ConsoleDesk& at, const QString& link, const QString& keyId, const QString& who)
    {
        at.typeInto("Link z terminala: vesmarick://reruvu?...", link);
        at.clickUntil("Połącz z serwerem", at.showing(grouped(keyId)));
        at.shot(who + "-serwer");
        at.clickUntil("Połącz", [&] { return !at.shown().contains(grouped(keyId)); });
    }

    /// Opens the console behind the passphrase.
    void open(const ConsoleDesk& at, const QString& picture) const
    {
        at.clickUntil("Otwórz", at.showing("Hasło"));
        at.answerPrompt(passphrase, false, picture + "-haslo");
        ASSERT_TRUE(at.waitOpen());
        at.shot(picture);
    }

    /// Signs the open command card, with the reason given or the one the screen filled in.
    void sign(const ConsoleDesk& at, const QString& reason, const QString& picture) const
    {
        if (!reason.isEmpty())
            at.typeInto("Powód", reason);
        at.shot(picture);
        at.clickUntil("Podpisz", at.showing("Hasło"));
        at.answerPrompt(passphrase, false, picture + "-haslo");
    }

    /// The open panel as it is drawn: the sidebar's screens top to bottom and the chosen one, the texts of
    /// the header, and what the screen below it shows.
    struct Panel {
        QStringList screens;
        QString chosen;
        QStringList header;
        QStringList content;
        QStringList roles;
    };

    static Panel panel(const ConsoleDesk& at)
    {
        // The sidebar's column and the header's height.
        constexpr int side = 248, top = 64;
        Panel panel;
        const auto nodes = at.read();
        const auto frame = std::ranges::find_if(nodes, [](const auto& node) { return node.role == "frame"; });
        if (frame == nodes.end())
            return panel;
        const auto window = at.reader().box(*frame).value_or(QRect());
        std::vector<std::pair<int, QString>> rows;
        for (const auto& node : nodes) {
            if (node.role == "frame" || node.role == "application")
                continue;
            const auto box = at.reader().box(node);
            if (!box)
                continue;
            const auto place = box->translated(-window.topLeft());
            if (place.right() < side && node.role == "push button") {
                rows.emplace_back(place.top(), node.name);
                if (at.reader().selected(node))
                    panel.chosen = node.name;
            } else if (place.left() >= side && place.bottom() < top && node.role == "label") {
                panel.header << node.name;
            } else if (place.left() >= side && place.top() >= top) {
                if (!node.name.isEmpty())
                    panel.content << node.name;
                panel.roles << node.role;
            }
        }
        std::ranges::sort(rows);
        for (const auto& [y, name] : rows)
            panel.screens << name;
        return panel;
    }

    /// Chooses a screen in the sidebar.
    static void choose(const ConsoleDesk& at, const QString& title)
    {
        at.click(
            [&](const ScreenReader::Node& node) {
                const auto box = at.reader().box(node);
                return node.name == title && node.role == "push button" && box && box->left() < 248;
            },
            title);
    }

    /// The six words of a key as the computer shows them: the one text of six words, each also shown alone.
    static QString sixWords(const ConsoleDesk& at)
    {
        const auto names = at.shown();
        for (const auto& name : names) {
            const auto words = name.split(u' ');
            // The box is read as one whole: its six words, in order.
            if (words.size() == 6 && std::ranges::all_of(words, [](const QString& word) {
                    return !word.isEmpty() && std::ranges::all_of(word, [](QChar c) { return c.isLower(); });
                }))
                return name;
        }
        return {};
    }

    Tray tray;
    // The desktop's screen saver, which says when the screen locks.
    QDBusConnection screenSaver =
        QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), "desk");
    ConsoleDesk desk;
    Serwer serwer;
    // Typed in letters that every keyboard layout of the virtual screen has, so that no key goes astray.
    const QString passphrase = "zielone jablko 42";
};

TEST_F(Console, AnOwnerMakesAKeyEnrolsItConnectsOpensAndClosesByHandAndWithTheScreen)
{
    // The link handed to a second start asks first, with the key id the server printed.
    const auto link = serwer.printed("link");
    const auto keyId = serwer.printed("key-id");
    ASSERT_TRUE(link.startsWith("vesmarick://reruvu?")) << serwer.said.constData();
    auto second = desk.owner.start({link});
    ASSERT_TRUE(second->waitForFinished(30'000));
    EXPECT_EQ(second->exitCode(), 0);
    ASSERT_TRUE(desk.waitShown(grouped(keyId)));
    desk.shot("1-potwierdzenie");
    // Put off for now: this computer has no key yet, and one is made behind a new passphrase.
    desk.clickUntil("Anuluj", [&] { return !desk.shown().contains(grouped(keyId)); });
    desk.clickUntil("Zrób klucz", desk.showing("Powtórz hasło"));
    desk.shot("2-zrob-klucz");
    desk.answerPrompt(passphrase, true, "3-nowe-haslo");
    ASSERT_TRUE(desk.waitShown("Kopiuj polecenie dla serwera"));
    desk.shot("4-klucz");

    // The owner's line, as the clipboard holds it, names this computer's key, the owner's first name and
    // the computer, each word quoted for the shell; run in the server's terminal, it admits the key.
    const auto line = copyOwnerLine(desk);
    const QString gecos = QString::fromLocal8Bit(::getpwuid(::getuid())->pw_gecos).section(u',', 0, 0);
    const QString first = gecos.trimmed().isEmpty() ? "Ty" : gecos.trimmed().section(u' ', 0, 0);
    const QRegularExpression expected("^sudo plivok-serwer reruvu wlasciciel ([A-Za-z0-9_-]{40,}) '"
                                      + QRegularExpression::escape(first) + "' '"
                                      + QRegularExpression::escape(QSysInfo::machineHostName()) + "'$");
    const auto match = expected.match(line);
    ASSERT_TRUE(match.hasMatch()) << line.toStdString();
    QByteArray admitted;
    serwer.run(line.mid(5), &admitted);
    EXPECT_TRUE(admitted.startsWith("owner ")) << admitted.constData();
    {
        std::ifstream in(serwer.stan / "stan.json");
        const std::string state{std::istreambuf_iterator<char>(in), {}};
        EXPECT_NE(state.find(match.captured(1).toStdString()), std::string::npos);
    }

    // The link handed over again asks once more; connected, the console opens behind the passphrase.
    auto third = desk.owner.start({link});
    ASSERT_TRUE(third->waitForFinished(30'000));
    ASSERT_TRUE(desk.waitShown(grouped(keyId)));
    desk.clickUntil("Połącz", [&] { return !desk.shown().contains(grouped(keyId)); });

    // Opening asks for the passphrase and the panel opens.
    desk.clickUntil("Otwórz", desk.showing("Hasło"));
    desk.answerPrompt(passphrase, false, "5-haslo");
    ASSERT_TRUE(desk.waitOpen());
    desk.shot("6-otwarty");

    // Ctrl+L closes the session, and the lock view says why.
    ASSERT_TRUE(test::waitFor([&] { return desk.focused(); }, 30s));
    desk.press("ctrl+l");
    ASSERT_TRUE(desk.waitShown("Zamknięty ręcznie."));
    desk.shot("7-zamkniety-recznie");

    // Opened again, it closes with the screen when the desktop locks it.
    desk.clickUntil("Otwórz", desk.showing("Hasło"));
    desk.answerPrompt(passphrase, false, "5-haslo");
    ASSERT_TRUE(desk.waitOpen());
    auto signal =
        QDBusMessage::createSignal("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged");
    signal << true;
    screenSaver.send(signal);
    ASSERT_TRUE(desk.waitShown("Zamknął się razem z ekranem."));
    desk.shot("8-zamkniety-z-ekranem");
}

TEST_F(Console, ANewTeamWalksEveryScreenAndSignsATwoKeyCommandFromTwoComputers)
{
    // The owner's computer from a bare start: the link put off, a key, the owner's line run at the server,
    // the link pasted into the lock view, and the console opened.
    const auto link = serwer.printed("link");
    const auto keyId = serwer.printed("key-id");
    auto handed = desk.owner.start({link});
    ASSERT_TRUE(handed->waitForFinished(30'000));
    ASSERT_TRUE(desk.waitShown(grouped(keyId)));
    desk.shot("a-potwierdzenie");
    ASSERT_NO_FATAL_FAILURE(desk.clickUntil("Anuluj", [&] { return !desk.shown().contains(grouped(keyId)); }));
    ASSERT_NO_FATAL_FAILURE(makeKey(desk, "a"));
    serwer.run(copyOwnerLine(desk).mid(5));
    ASSERT_NO_FATAL_FAILURE(connect(desk, link, keyId, "a"));
    ASSERT_NO_FATAL_FAILURE(open(desk, "a-otwarty"));

    // Every screen the sidebar offers, chosen there in turn, shows its title in the header, content of its
    // own and no error.
    QStringList screens;
    ASSERT_TRUE(test::waitFor([&] { return (screens = panel(desk).screens).size() >= 9; }, 60s))
        << screens.join(" | ").toStdString() << "\nshown: " << desk.read().size() << " "
        << desk.shown().join(" | ").toStdString();
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const auto& title = screens[i];
        ASSERT_NO_FATAL_FAILURE(choose(desk, title));
        Panel now;
        const bool shows = test::waitFor(
            [&] {
                now = panel(desk);
                return now.chosen == title && now.header.contains(title) && now.content.size() >= 3
                       && !now.roles.contains("animation");
            },
            90s);
        EXPECT_TRUE(shows) << title.toStdString() << ": " << now.content.join(" | ").toStdString();
        EXPECT_EQ(now.header, QStringList{title}) << "the header shows more than the title";
        desk.shot(QString("a-ekran-%1-%2").arg(i + 1, 2, 10, QChar(u'0')).arg(QString(title).replace(u' ', u'-')));
    }

    // A second computer: its operator makes a key and reads out its six words, and sends the key over.
    ConsoleDesk other("second");
    other.start({link});
    ASSERT_TRUE(other.waitShown(grouped(keyId)));
    other.shot("b-potwierdzenie");
    ASSERT_NO_FATAL_FAILURE(other.clickUntil("Anuluj", [&] { return !other.shown().contains(grouped(keyId)); }));
    ASSERT_NO_FATAL_FAILURE(makeKey(other, "b"));
    const auto words = sixWords(other);
    ASSERT_EQ(words.split(u' ').size(), 6) << other.shown().join(" | ").toStdString();
    const auto theirKey = copyOwnerLine(other).split(u' ').value(4);
    ASSERT_GE(theirKey.size(), 80) << theirKey.toStdString();

    // The owner pastes it on the team screen, sees the same six words, and adds an administrator; alone
    // in the team so far, the owner's key suffices.
    ASSERT_NO_FATAL_FAILURE(choose(desk, "Zespół"));
    desk.copy(theirKey.toUtf8());
    ASSERT_NO_FATAL_FAILURE(desk.clickInto("Klucz"));
    desk.press("ctrl+v");
    ASSERT_TRUE(test::waitFor([&] { return sixWords(desk) == words; }, 60s))
        << words.toStdString() << "\nshown: " << desk.shown().join(" | ").toStdString();
    ASSERT_NO_FATAL_FAILURE(desk.typeInto("Imię", "Bartek"));
    ASSERT_NO_FATAL_FAILURE(desk.typeInto("Urządzenie, na przykład ThinkPad X1", "Drugi komputer"));
    ASSERT_NO_FATAL_FAILURE(desk.click("Administrator"));
    desk.shot("a-nowa-osoba");
    ASSERT_NO_FATAL_FAILURE(desk.clickUntil("Dodaj", desk.showing("Powód")));
    ASSERT_NO_FATAL_FAILURE(sign(desk, "nowy administrator", "a-dodaj-osobe"));
    ASSERT_TRUE(desk.waitShown("Zrobione. Wpis jest w dzienniku.", 180s));
    desk.shot("a-dodana-osoba");
    ASSERT_NO_FATAL_FAILURE(desk.clickUntil("Gotowe", [&] { return !desk.shown().contains("Gotowe"); }));
    const auto team = serwer.state().value("operatorzy").toArray();
    ASSERT_EQ(team.size(), 2);
    EXPECT_EQ(team[1].toObject().value("rola").toString(), "administrator");
    EXPECT_EQ(team[1].toObject().value("klucz").toString(), theirKey);

    // The second operator connects with the link and opens.
    ASSERT_NO_FATAL_FAILURE(connect(other, link, keyId, "b"));
    ASSERT_NO_FATAL_FAILURE(open(other, "b-otwarty"));

    // The owner deletes an account, which waits for a second key now that there is one who may give it.
    ASSERT_NO_FATAL_FAILURE(choose(desk, "Konta"));
    ASSERT_NO_FATAL_FAILURE(desk.typeInto("@nazwa albo nazwa urządzenia", "anna.nowak"));
    ASSERT_NO_FATAL_FAILURE(desk.typeInto("Powód, na przykład zgłoszenie #130", "zgloszenie #130, konto spamera"));
    ASSERT_NO_FATAL_FAILURE(desk.clickUntil("Otwórz konto", desk.showing("Usuń")));
    desk.shot("a-konto");
    ASSERT_NO_FATAL_FAILURE(desk.clickUntil("Usuń", desk.showing("Powód")));
    ASSERT_NO_FATAL_FAILURE(sign(desk, {}, "a-usun-konto"));
    ASSERT_TRUE(desk.waitShown("Czeka na drugi klucz.", 180s));
    desk.shot("a-czeka");
    QJsonObject waiting;
    for (const auto command : serwer.state().value("polecenia").toArray())
        if (command.toObject().value("rodzaj") == "usun_konto")
            waiting = command.toObject();
    ASSERT_EQ(waiting.value("stan").toString(), "czeka");
    EXPECT_EQ(waiting.value("powod").toString(), "zgloszenie #130, konto spamera");
    EXPECT_TRUE(desk.shown().contains("sudo plivok-serwer reruvu zatwierdz " + waiting.value("id").toString()))
        << desk.shown().join(" | ").toStdString();
    ASSERT_NO_FATAL_FAILURE(desk.clickUntil("Gotowe", [&] { return !desk.shown().contains("Gotowe"); }));
    ASSERT_TRUE(desk.waitShown("1 polecenie czeka na drugi klucz", 90s));
    desk.shot("a-naglowek-czeka");

    // The second operator opens the waiting sheet from the header and co-signs; the server carries it out.
    ASSERT_TRUE(other.waitShown("1 polecenie czeka na drugi klucz", 90s));
    ASSERT_NO_FATAL_FAILURE(
        other.clickUntil("1 polecenie czeka na drugi klucz", other.showing("Czeka na drugi klucz")));
    ASSERT_TRUE(other.waitShown(waiting.value("opis").toString()));
    other.shot("b-czekajace");
    ASSERT_NO_FATAL_FAILURE(other.clickUntil("Podpisz", other.showing("Hasło")));
    ASSERT_NO_FATAL_FAILURE(other.answerPrompt(passphrase, false, "b-haslo"));
    const auto done = [&] {
        for (const auto command : serwer.state().value("polecenia").toArray())
            if (command.toObject().value("id") == waiting.value("id"))
                return command.toObject().value("stan").toString() == "wykonane";
        return false;
    };
    ASSERT_TRUE(test::waitFor(done, 180s)) << other.shown().join(" | ").toStdString();
    EXPECT_TRUE(serwer.logged().contains(waiting.value("opis").toString())) << serwer.logged().join("\n").toStdString();
    ASSERT_TRUE(test::waitFor([&] { return !other.shown().contains(waiting.value("opis").toString()); }, 90s));
    other.shot("b-podpisane");

    // The owner's audit log shows it carried out, and nothing waits any more.
    ASSERT_NO_FATAL_FAILURE(choose(desk, "Dziennik"));
    ASSERT_TRUE(test::waitFor(
        [&] {
            const auto names = desk.shown();
            return names.contains(waiting.value("opis").toString())
                   && !names.contains("1 polecenie czeka na drugi klucz");
        },
        90s))
        << desk.shown().join(" | ").toStdString();
    desk.shot("a-dziennik-wykonane");

    // Both close by hand.
    for (ConsoleDesk* at : {&desk, &other}) {
        ASSERT_TRUE(test::waitFor([&] { return at->focused(); }, 30s));
        at->press("ctrl+l");
        ASSERT_TRUE(at->waitShown("Zamknięty ręcznie."));
    }
    desk.shot("a-zamkniety");
    other.shot("b-zamkniety");
}
