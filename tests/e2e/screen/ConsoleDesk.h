#pragma once

// The operator console of the real program, driven from outside at one computer: its screen, its session
// bus with the reader of what the windows show, its home, and the program; and the stand-in console
// server that the computers talk to, with its own command line as the owner types it there.
#include "tests/e2e/screen/ScreenReader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <functional>

namespace plivok::e2e {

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
    Serwer(const Serwer&) = delete;
    Serwer& operator=(const Serwer&) = delete;

    /// What the server printed after `word` on its line.
    [[nodiscard]] QString printed(const char* word) const
    {
        for (const auto& line : said.split('\n'))
            if (line.startsWith(QByteArray(word) + ' '))
                return QString::fromUtf8(line.mid(qsizetype(std::strlen(word)) + 1)).section(u' ', 0, 0);
        return {};
    }

    /// Runs the server's command line as the owner would in its terminal.
    void run(const QString& line, QByteArray* out = nullptr) const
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
    }

    /// The state the server keeps, as it last wrote it.
    [[nodiscard]] QJsonObject state() const
    {
        QFile file(QString::fromStdString((stan / "stan.json").string()));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    /// The texts of the audit log's entries, oldest first.
    [[nodiscard]] QStringList logged() const
    {
        QStringList texts;
        for (const auto entry : state().value("dziennik").toArray())
            texts << QJsonDocument::fromJson(entry.toObject().value("tresc").toString().toUtf8())
                         .object()
                         .value("tekst")
                         .toString();
        return texts;
    }
};

/// One computer with the real program, its screen and what its windows tell a screen reader.
class ConsoleDesk {
public:
    /// The test's own screen and session bus.
    ConsoleDesk() : environment_(QProcessEnvironment::systemEnvironment()), reader_(std::make_unique<ScreenReader>())
    {
        prepare();
    }

    /// Another computer: a screen with a window manager and a session bus of its own, started here.
    explicit ConsoleDesk(const QString& name) : environment_(QProcessEnvironment::systemEnvironment())
    {
        const auto own = [&](QProcess& process) {
            auto environment = environment_;
            environment.insert("HOME", QString::fromStdString(owner.home.string()));
            environment.insert("XDG_CONFIG_HOME", QString::fromStdString(owner.config.string()));
            process.setProcessEnvironment(environment);
        };
        own(screen_);
        screen_.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x800x24"});
        environment_.insert("DISPLAY", ":" + QString::fromLatin1(firstLine(screen_)));

        const auto conf = owner.home / "bus.conf";
        std::ofstream(conf) << "<busconfig><type>session</type><listen>unix:dir=" << owner.home.string()
                            << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                               "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                               "<allow own=\"*\"/></policy></busconfig>";
        own(bus_);
        bus_.start("dbus-daemon",
                   {"--config-file=" + QString::fromStdString(conf.string()), "--nofork", "--print-address"});
        environment_.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(firstLine(bus_)));

        own(windows_);
        auto withScreen = windows_.processEnvironment();
        withScreen.insert("DISPLAY", environment_.value("DISPLAY"));
        withScreen.insert("DBUS_SESSION_BUS_ADDRESS", environment_.value("DBUS_SESSION_BUS_ADDRESS"));
        windows_.setProcessEnvironment(withScreen);
        // On a loaded machine the window manager may give up on the screen or not stand in time: it is
        // started again, up to three times, each while nothing of the one before is left.
        const auto managed = [&] { return tool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"); };
        bool standing = false;
        for (int attempt = 0; attempt < 3 && !standing; ++attempt) {
            if (windows_.state() != QProcess::NotRunning)
                stop(windows_);
            windows_.start("openbox", {"--sm-disable"});
            standing = test::waitQuietly([&] { return managed() || windows_.state() == QProcess::NotRunning; }, 30s)
                       && managed();
        }
        EXPECT_TRUE(standing) << "the window manager did not start: " << windows_.readAllStandardError().toStdString();

        QProcessEnvironment desktop;
        for (const char* variable : {"DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
            desktop.insert(variable, environment_.value(variable));
        reader_ = std::make_unique<ScreenReader>(desktop, name);
        fs::create_directories(owner.home / "run");
        fs::permissions(owner.home / "run", fs::perms::owner_all);
        owner.more.insert("XDG_RUNTIME_DIR", QString::fromStdString((owner.home / "run").string()));
        owner.more.insert("DISPLAY", environment_.value("DISPLAY"));
        owner.more.insert("DBUS_SESSION_BUS_ADDRESS", environment_.value("DBUS_SESSION_BUS_ADDRESS"));
        prepare();
    }

    ~ConsoleDesk()
    {
        program.reset();
        reader_.reset();
        for (QProcess* process : {&windows_, &bus_, &screen_})
            if (process->state() != QProcess::NotRunning)
                stop(*process);
    }
    ConsoleDesk(const ConsoleDesk&) = delete;
    ConsoleDesk& operator=(const ConsoleDesk&) = delete;

    /// Starts the program in this computer's home.
    void start(const QStringList& arguments = {}) { program = owner.start(arguments); }

    QByteArray tool(const QString& name, const QStringList& arguments) const
    {
        return e2e::tool(name, arguments, environment_);
    }

    /// Presses a key where the keyboard is.
    void press(const QString& key) const { tool("xdotool", {"key", key}); }

    /// Whether the program's window has the keyboard.
    [[nodiscard]] bool focused() const
    {
        return tool("xdotool", {"getactivewindow", "getwindowpid"}).toLongLong() == program->processId();
    }

    [[nodiscard]] ScreenReader& reader() const { return *reader_; }
    [[nodiscard]] std::vector<ScreenReader::Node> read() const { return reader_->read(program->processId()); }
    [[nodiscard]] QStringList shown() const { return reader_->names(program->processId()); }

    /// Waits until the window shows `name`, and tells what it showed instead when it does not.
    bool waitShown(const QString& name, std::chrono::milliseconds limit = 60s) const
    {
        if (test::waitFor([&] { return shown().contains(name); }, limit))
            return true;
        ADD_FAILURE() << "not shown: " << name.toStdString() << "\nshown: " << shown().join(" | ").toStdString()
                      << (program->state() == QProcess::NotRunning ? "\nthe program ended: " : "\n")
                      << program->readAllStandardError().right(4000).constData();
        return false;
    }

    [[nodiscard]] std::function<bool()> showing(const QString& name) const
    {
        return [this, name] { return shown().contains(name); };
    }

    /// Clicks the middle of what `wanted` picks, once the program's window has the keyboard.
    void click(const std::function<bool(const ScreenReader::Node&)>& wanted, const QString& what) const
    {
        std::optional<QRect> box;
        ASSERT_TRUE(
            test::waitFor([&] { return (box = reader_->where(program->processId(), wanted)).has_value(); }, 60s))
            << what.toStdString() << "\nshown: " << shown().join(" | ").toStdString();
        ASSERT_TRUE(test::waitFor([&] { return focused(); }, 30s));
        const auto centre = box->center();
        tool("xdotool", {"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
    }

    /// Clicks the button of that name.
    void click(const QString& name) const
    {
        click([&](const ScreenReader::Node& node) { return node.name == name && node.role == "push button"; }, name);
    }

    /// Clicks the button until `done` holds: a view that is still fading in may let a click pass.
    void clickUntil(const QString& name, const std::function<bool()>& done) const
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

    /// Clicks into the text field of that name and types `text` there.
    void typeInto(const QString& field, const QString& text) const
    {
        clickInto(field);
        tool("xdotool", {"type", "--delay", "30", text});
    }

    /// Clicks into the text field of that name, where the keyboard then writes.
    void clickInto(const QString& field) const
    {
        std::optional<QRect> box;
        ASSERT_TRUE(test::waitFor(
            [&] {
                for (const char* role : {"password text", "text", "entry"})
                    if ((box = reader_->where(program->processId(), field, QString::fromLatin1(role))))
                        return true;
                return false;
            },
            60s))
            << field.toStdString() << "\nshown: " << shown().join(" | ").toStdString();
        const auto centre = box->center();
        tool("xdotool", {"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
    }

    /// Answers the key's prompt with the passphrase, and its repetition when it asks for one.
    void answerPrompt(const QString& passphrase, bool repeat, const QString& picture) const
    {
        ASSERT_TRUE(waitShown(repeat ? "Powtórz hasło" : "Hasło"));
        shot(picture);
        // A key lost on the way from a loaded virtual keyboard makes the two differ; typed again, as the
        // operator would.
        for (int attempt = 0; attempt < 3; ++attempt) {
            for (const QString& field : {QStringLiteral("Hasło"), QStringLiteral("Powtórz hasło")}) {
                if (field != u"Hasło" && !repeat)
                    break;
                clickInto(field);
                press("ctrl+a");
                press("BackSpace");
                tool("xdotool", {"type", "--delay", "30", passphrase});
            }
            shot(picture + "-wpisane");
            press("Return");
            if (!repeat)
                return;
            QElapsedTimer waited;
            waited.start();
            while (!shown().contains("Wpisane hasła się różnią."))
                if (waited.elapsed() > 3000)
                    return;
                else
                    QThread::msleep(100);
        }
    }

    /// Waits until the console's panel is open: the lock view and its opening are gone.
    bool waitOpen() const
    {
        if (test::waitFor(
                [&] {
                    const auto names = shown();
                    return !names.contains("Otwórz") && !names.contains("Otwieram") && !names.contains("Hasło");
                },
                60s))
            return true;
        ADD_FAILURE() << "the console did not open\nshown: " << shown().join(" | ").toStdString();
        return false;
    }

    /// Saves what the screen shows, when PLIVOK_E2E_SHOTS names a folder for the pictures.
    void shot(const QString& name) const
    {
        const auto folder = qEnvironmentVariable("PLIVOK_E2E_SHOTS");
        if (folder.isEmpty())
            return;
        fs::create_directories(folder.toStdString());
        tool("import", {"-window", "root", folder + u'/' + name + ".png"});
    }

    [[nodiscard]] QByteArray clipboard() const { return tool("xclip", {"-o", "-selection", "clipboard"}); }

    /// Puts a text on this computer's clipboard, as another program would.
    void copy(const QByteArray& text) const
    {
        QProcess xclip;
        xclip.setProcessEnvironment(environment_);
        xclip.start("xclip", {"-selection", "clipboard", "-i"});
        xclip.write(text);
        xclip.closeWriteChannel();
        // xclip stays to serve the selection until another program takes it over.
        xclip.waitForFinished(2000);
    }

    Owner owner;
    Owner::Running program;

private:
    /// The first line a starting server prints: where it can be reached.
    static QByteArray firstLine(QProcess& process)
    {
        QByteArray said;
        EXPECT_TRUE(test::waitFor(
            [&] {
                process.waitForReadyRead(50);
                said += process.readAllStandardOutput();
                return said.contains('\n');
            },
            30s));
        return said.left(said.indexOf('\n')).trimmed();
    }

    void prepare()
    {
        fs::create_directories(owner.config / "Plivok");
        std::ofstream(owner.config / "Plivok" / "settings.json") << R"({"secretStore":"file","powitanieGotowe":true})";
        ScreenReader::tell(owner);
    }

    QProcessEnvironment environment_;
    QProcess screen_;
    QProcess bus_;
    QProcess windows_;
    std::unique_ptr<ScreenReader> reader_;
};

} // namespace plivok::e2e
