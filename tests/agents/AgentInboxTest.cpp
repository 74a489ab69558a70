/*
 * Runs the inbox's hook command under a real /bin/sh and reads back the files that AgentInbox
 * leaves on disk. The first tests follow a parcel from deposit() through installHook(), which puts
 * the script in place, to the shell that prints the parcel. After them come the wording and layout
 * of a parcel file. The last group hands installHook() settings files in many states and compares
 * the JSON, the links, the mode and the bytes afterwards. Tests work in folders from
 * freshFolder(), and those that run the hook must deposit and install before they start the shell.
 */
#include "agents/AgentInbox.h"

#include "base/Json.h"
#include "base/Language.h"
#include "base/PrivateFile.h"
#include "tests/support/TempHome.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace plivok {
namespace {

namespace fs = std::filesystem;

// The milliseconds matter: a parcel's file name begins with this moment as 1700000000123.
const WallTime at{std::chrono::milliseconds{1'700'000'000'123}};

// A file that can't be read gives an empty string, so a comparison with expected words fails
// instead of dereferencing an empty optional.
QString text(const fs::path& path)
{
    return QString::fromUtf8(PrivateFile::read(path).value_or(QByteArray()));
}

QString pathText(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

// Creates the parent folders too, which decides whether the tool's folder exists for
// installHook().
void put(const fs::path& path, const QByteArray& bytes)
{
    fs::create_directories(path.parent_path());
    PrivateFile::write(bytes, path);
}

/// What the hook prints for a session in `folder`, run as the tool runs it: the command under /bin/sh,
/// with a home of the test's own.
QString hookOutput(const AgentInbox& inbox, const fs::path& folder)
{
    // The process environment is replaced as a whole, so the script sees these three variables and
    // nothing from the account that runs the tests.
    QProcess shell;
    QProcessEnvironment environment;
    environment.insert("HOME", pathText(test::home()));
    environment.insert("PATH", "/usr/bin:/bin");
    environment.insert("CLAUDE_PROJECT_DIR", pathText(folder));
    shell.setProcessEnvironment(environment);
    shell.setWorkingDirectory(pathText(folder));
    shell.start("/bin/sh", {"-c", inbox.hookCommand()});
    EXPECT_TRUE(shell.waitForFinished(20'000));
    EXPECT_EQ(shell.exitCode(), 0);
    return QString::fromUtf8(shell.readAllStandardOutput());
}

TEST(AgentInbox, TheHookHandsAParcelToOneSessionOfItsFolder)
{
    const fs::path base = test::freshFolder("inbox");
    // `a/bc` begins with the characters of `a/b` but does not lie inside it, so matching by bare
    // text prefix would hand the parcel to the wrong project.
    for (const char* folder : {"a/b/c", "a/bc"})
        fs::create_directories(base / folder);
    // A quote in the inbox's path must survive both the command and the script.
    const AgentInbox inbox{base / "it's inbox"};
    put(base / "photo.jpg", "jpeg");
    const fs::path parcel =
        inbox.deposit({base / "photo.jpg"}, std::nullopt, base / "texts", pathText(base / "a/b"), "iPhone", at);
    // Called for the script it writes. The settings file's folder does not exist, so no settings
    // are written, and the command is run directly below.
    inbox.installHook(base / "no-such-folder" / "settings.json");

    // The sessions that must get nothing go first, because a parcel can be taken once: the sibling
    // `a/bc`, then the parent `a`. The subfolder `a/b/c` then takes it, and `a/b` itself finds
    // nothing left.
    EXPECT_EQ(hookOutput(inbox, base / "a/bc"), QString());
    EXPECT_EQ(hookOutput(inbox, base / "a"), QString());
    const QString taken = hookOutput(inbox, base / "a/b/c");
    EXPECT_TRUE(taken.contains(QStringLiteral("- ") + pathText(base / "photo.jpg") + QStringLiteral("\n")))
        << taken.toStdString();
    EXPECT_FALSE(taken.startsWith(pathText(base))) << "the project line is not printed";
    // Handing over keeps the file under its own name in the delivered folder rather than deleting
    // it.
    EXPECT_TRUE(fs::exists(inbox.deliveredFolder() / parcel.filename()));
    EXPECT_EQ(hookOutput(inbox, base / "a/b"), QString()) << "a parcel is handed over once";
}

TEST(AgentInbox, TwoSessionsAtOnceShareTheParcelsOut)
{
    const fs::path base = test::freshFolder("race");
    const AgentInbox inbox{base / "inbox"};
    put(base / "notes.pdf", "pdf");
    // Each deposit gets its own sender and its own millisecond, so every parcel can be told apart
    // in the output.
    constexpr int count = 40;
    for (int i = 0; i < count; ++i)
        inbox.deposit({base / "notes.pdf"}, std::nullopt, base, std::nullopt, QStringLiteral("Nadawca %1").arg(i),
                      at + std::chrono::milliseconds{i});
    inbox.installHook(base / "none" / "settings.json");

    // QProcess can be neither copied nor moved, hence the pointers. Both shells are started before
    // either is waited for, so that their runs can overlap.
    std::vector<std::unique_ptr<QProcess>> sessions;
    for (int i = 0; i < 2; ++i) {
        auto& shell = sessions.emplace_back(std::make_unique<QProcess>());
        QProcessEnvironment environment;
        environment.insert("HOME", pathText(test::home()));
        environment.insert("PATH", "/usr/bin:/bin");
        shell->setProcessEnvironment(environment);
        shell->setWorkingDirectory(pathText(base));
        shell->start("/bin/sh", {"-c", inbox.hookCommand()});
    }
    QString both;
    for (auto& shell : sessions) {
        ASSERT_TRUE(shell->waitForFinished(20'000));
        both += QString::fromUtf8(shell->readAllStandardOutput());
    }
    // A count of 0 would be a lost parcel and 2 one handed to both sessions. The comma ends the
    // number, so `Nadawca 1,` does not also match `Nadawca 10,`.
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(both.count(QStringLiteral("Nadawca %1,").arg(i)), 1) << i;
    EXPECT_TRUE(fs::is_empty(inbox.waitingFolder()));
}

TEST(AgentInbox, AParcelKeepsItsLinesAndItsText)
{
    // Bound before the deposit, because the sentences checked below are written in Polish at that
    // moment.
    const Language::Binding polish{Language::pl};
    const fs::path base = test::freshFolder("parcel");
    const AgentInbox inbox{base / "inbox"};
    // Occupies the name the saved text would get, which forces the numbered name `Schowek Ola
    // 2.txt`.
    put(base / "Downloads/Plivok/Schowek Ola.txt", "taken");
    // A parcel file is read line by line, so a line feed inside a folder or sender would shift
    // everything after it. Control characters are dropped: `/pro\njekt\t` becomes `/projekt`, and
    // `O\nla` becomes `Ola`.
    const fs::path parcel = inbox.deposit({}, QStringLiteral("  notatka\n"), base / "Downloads/Plivok",
                                          QStringLiteral("/pro\njekt\t"), QStringLiteral("O\nla"), at);

    EXPECT_TRUE(
        QRegularExpression(R"(^1700000000123-[0-9A-F]{8}\.txt$)").match(pathText(parcel.filename())).hasMatch());
    EXPECT_EQ(text(base / "Downloads/Plivok/Schowek Ola 2.txt"), u"  notatka\n")
        << "saved untrimmed, never over a file";
    // Four lines are written: project, message, one file, instruction. The line feed that ends the
    // fourth makes split() return a fifth, empty piece.
    const QStringList lines = text(parcel).split(u'\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], u"/projekt");
    EXPECT_TRUE(lines[1].startsWith(u"Plivok (Ola, ")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(
        u"): właściciel dał Ci 1 plik bez polecenia, żebyś miał je pod ręką. Leżą na tym komputerze:"))
        << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("- ") + pathText(base / "Downloads/Plivok/Schowek Ola 2.txt"));
    EXPECT_TRUE(lines[3].startsWith(u"Obejrzyj je (Read)"));
    EXPECT_EQ(lines[4], QString()) << "the last line ends with a line feed";
    // directory_iterator also lists names that begin with a dot, so a temporary file left in the
    // root would raise the count to 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(inbox.root()), fs::directory_iterator()), 1)
        << "no hidden file left";
}

TEST(AgentInbox, NothingToDeliverWritesNothing)
{
    const fs::path base = test::freshFolder("empty");
    const AgentInbox inbox{base / "inbox"};
    // Blank text counts as nothing when no files come with it, although blanks around real words
    // are kept when a text is saved.
    try {
        inbox.deposit({}, QStringLiteral(" \n\t"), base / "texts", std::nullopt, "iPhone", at);
        ADD_FAILURE() << "an empty throw was deposited";
    } catch (const AgentInboxError& error) {
        EXPECT_EQ(error.which(), AgentInboxError::Case::empty);
    }
    // The refusal has to come before any folder is made, so neither the inbox nor the folder for
    // texts may appear.
    EXPECT_FALSE(fs::exists(inbox.root()));
    EXPECT_FALSE(fs::exists(base / "texts"));
}

TEST(AgentInbox, KindsAreCountedFromTheNames)
{
    const Language::Binding polish{Language::pl};
    // None of these files exist, so the kind can come from the extension alone. Items of one kind
    // get its noun, a photo with a film becomes `rzeczy`, and an unknown or absent extension gives
    // `pliki`. The blank after each noun ends the match, so `film ` would not accept a longer
    // form.
    const std::pair<std::vector<fs::path>, const char*> cases[] = {
        {{"/x/a.jpg", "/x/b.png"}, "dał Ci 2 zdjęcia "},
        {{"/x/a.mov"}, "dał Ci 1 film "},
        {{"/x/a.jpg", "/x/b.mp4"}, "dał Ci 2 rzeczy "},
        {{"/x/a.unknownthing", "/x/b"}, "dał Ci 2 pliki "},
    };
    for (const auto& [items, words] : cases)
        EXPECT_TRUE(AgentInbox::message(items, std::nullopt, "iPhone", at).contains(QString::fromUtf8(words))) << words;
}

// ---- The hook in the tool's settings

struct Settings {
    // The members below are built from this one, so it has to stay first. The `.claude` folder is
    // not created here; a test that needs it uses put() or makes it itself.
    fs::path folder = test::freshFolder("claude");
    AgentInbox inbox{folder / "inbox"};
    fs::path file = folder / ".claude" / "settings.json";

    // Reads the file anew on each call, and needs it to exist because the result of read() is
    // dereferenced unchecked.
    int entries(const char* event) const
    {
        const auto json = Json::parse(*PrivateFile::read(file));
        return int(json["hooks"][event].size());
    }
};

TEST(AgentInboxHook, InstallsOnceAndKeepsWhatIsThere)
{
    Settings s;
    // Holds three things an install must not lose: an unrelated setting, someone else's command
    // under an event the inbox also uses, and an event it does not use.
    put(s.file, R"({"model":"x","hooks":{"UserPromptSubmit":[{"hooks":[{"type":"command","command":"other"}]}],
                   "Stop":[{"hooks":[]}]}})");
    // The result tells whether the settings were changed: true here, false for the repeat below,
    // which must leave the bytes as they are.
    EXPECT_TRUE(s.inbox.installHook(s.file));
    const auto json = Json::parse(*PrivateFile::read(s.file));
    EXPECT_EQ(json["model"], "x");
    EXPECT_EQ(json["hooks"]["Stop"].size(), 1u);
    ASSERT_EQ(json["hooks"]["UserPromptSubmit"].size(), 2u);
    EXPECT_EQ(json["hooks"]["UserPromptSubmit"][0]["hooks"][0]["command"], "other") << "ours comes after";
    // The file had no SessionStart, so the list is new and the inbox's entry stands at index 0,
    // not after another as in UserPromptSubmit.
    const auto& ours = json["hooks"]["SessionStart"][0]["hooks"][0];
    EXPECT_EQ(ours["type"], "command");
    EXPECT_EQ(ours["timeout"], 5);
    EXPECT_EQ(QString::fromStdString(ours["command"]), s.inbox.hookCommand());

    const QByteArray once = *PrivateFile::read(s.file);
    EXPECT_FALSE(s.inbox.installHook(s.file));
    EXPECT_EQ(*PrivateFile::read(s.file), once);
    EXPECT_EQ(text(s.inbox.hookScriptPath()).toUtf8(), s.inbox.hookScript()) << "the script is written every time";
}

TEST(AgentInboxHook, APathWithAQuoteIsFoundInstalled)
{
    Settings s;
    const AgentInbox quoted{s.folder / "Ola's" / "inbox"};
    // An empty file passes for settings without entries, unlike the broken text `{not json`, which
    // makes installHook() throw.
    put(s.file, "");
    EXPECT_TRUE(quoted.installHook(s.file));
    // The quote is escaped in the stored command, so the search for an existing entry has to
    // compare the escaped form. Otherwise each call would add another.
    EXPECT_FALSE(quoted.installHook(s.file));
    EXPECT_EQ(s.entries("UserPromptSubmit"), 1);
    EXPECT_EQ(s.entries("SessionStart"), 1);
    // Inside single quotes the shell has no escape, so the quote is closed, an escaped one is
    // written, and the quoting is opened again: `Ola's` becomes `Ola'\''s`.
    EXPECT_TRUE(quoted.hookScript().contains("skrzynka='" + pathText(s.folder).toUtf8() + "/Ola'\\''s/inbox'\n"));
}

TEST(AgentInboxHook, AddsOnlyTheMissingEvent)
{
    Settings s;
    const std::string command = s.inbox.hookCommand().toStdString();
    Json::Value settings = Json::Value::object();
    // This entry has no type and no timeout. The command by itself marks it as installed, so
    // SessionStart stays at one entry while UserPromptSubmit gains its own.
    settings["hooks"]["SessionStart"] = Json::Value::array({{{"hooks", Json::Value::array({{{"command", command}}})}}});
    put(s.file, QByteArray::fromStdString(settings.dump()));
    EXPECT_TRUE(s.inbox.installHook(s.file));
    EXPECT_EQ(s.entries("SessionStart"), 1);
    EXPECT_EQ(s.entries("UserPromptSubmit"), 1);
}

TEST(AgentInboxHook, WritesThroughALinkAndKeepsTheMode)
{
    Settings s;
    put(s.folder / "dotfiles" / "claude.json", "{}");
    ::chmod((s.folder / "dotfiles" / "claude.json").c_str(), 0640);
    fs::create_directories(s.file.parent_path());
    fs::create_symlink(s.folder / "dotfiles" / "claude.json", s.file);

    EXPECT_TRUE(s.inbox.installHook(s.file));
    // Putting a new file at the link's own path would turn the link into a plain file and leave
    // the target with its old content.
    EXPECT_TRUE(fs::is_symlink(s.file));
    EXPECT_EQ(s.entries("SessionStart"), 1);
    struct stat info{};
    ASSERT_EQ(::stat((s.folder / "dotfiles" / "claude.json").c_str(), &info), 0);
    // The mask drops the file type bits of st_mode and keeps the permissions together with the
    // setuid, setgid and sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(std::distance(fs::directory_iterator(s.folder / "dotfiles"), fs::directory_iterator()), 1);
}

TEST(AgentInboxHook, LeavesSettingsOfAnotherShapeUntouched)
{
    // The flag picks the error that is due. With true the JSON was read but has the wrong shape,
    // down to a number where a hook entry belongs, and AgentInboxError is thrown. With false it is
    // JsonError, which covers a bare string or number as well as broken text.
    const std::pair<const char*, bool> cases[] = {
        {"{not json", false},
        {R"("just text")", false},
        {"12", false},
        {"[]", true},
        {R"({"hooks":[]})", true},
        {R"({"hooks":{"UserPromptSubmit":{}}})", true},
        {R"({"hooks":{"SessionStart":[1]}})", true},
    };
    for (const auto& [content, shape] : cases) {
        Settings s;
        put(s.file, content);
        try {
            s.inbox.installHook(s.file);
            ADD_FAILURE() << content;
        } catch (const AgentInboxError& error) {
            EXPECT_TRUE(shape) << content;
            EXPECT_EQ(error.which(), AgentInboxError::Case::settings);
        } catch (const JsonError&) {
            EXPECT_FALSE(shape) << content;
        }
        // Compared byte for byte, so even rewriting the same content in another layout would fail.
        EXPECT_EQ(*PrivateFile::read(s.file), QByteArray(content));
    }
}

TEST(AgentInboxHook, WithoutTheToolsFolderNothingIsInstalled)
{
    Settings s;
    // A missing `.claude` folder means no install, and the folder is not created either. Once it
    // exists, a missing settings file is no obstacle and is made new.
    EXPECT_FALSE(s.inbox.installHook(s.file));
    EXPECT_FALSE(fs::exists(s.file.parent_path()));
    fs::create_directories(s.file.parent_path());
    EXPECT_TRUE(s.inbox.installHook(s.file));
    const auto json = Json::parse(*PrivateFile::read(s.file));
    EXPECT_EQ(json.size(), 1u) << "a new file holds the hooks alone";
}

} // namespace
} // namespace plivok
