/*
 * Pastes the line built by OwnerLine into a real bash and checks what comes out at the other end.
 * One test catches the argument words with a stub function, the next lets the tool found through
 * PLIVOK_BIN run and reads its state back through SerwerStan. Both go through paste() with the
 * names in awkward; the last test compares text without a shell.
 */
#include "kit/console/OwnerLine.h"
#include "base/Base64Url.h"
#include "base/P256.h"
#include "kit/console/ReruvuSigning.h"
#include "tools/serwer/SerwerStan.h"

#include "tests/support/TempHome.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace plivok;

namespace {

// Names that an interactive shell would change if they were not quoted to the end: history's `!`,
// expansions, quotes of both kinds, a backslash, line breaks and a tab.
const std::pair<QString, QString> awkward[] = {
    {"Ola", "Pracownia"},
    {"Ola!", "Mac \"mini\" !!"},
    {"O'Neil", "dom $HOME `id` \\ !$"},
    {"Zoë\tx", QString::fromUtf8("Łódź\nna dole\r!")},
};

// A new key pair for each call, of which only the public half is kept, so two operators never
// share a key.
QString keyText()
{
    const auto pub = P256::PrivateKey::generate().publicKey();
    return Base64Url::encode(std::span<const std::uint8_t>(pub));
}

// Runs the line as an interactive bash would take it pasted: history expansion on, `sudo` only passing
// its words on, so nothing runs with more rights.
std::pair<int, QByteArray> paste(const QString& line, const QString& serverTool, const std::filesystem::path& state)
{
    QProcess shell;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PLIVOK_SERWER_STAN", QString::fromStdString(state.string()));
    shell.setProcessEnvironment(environment);
    shell.start("/bin/bash", {"--norc", "--noprofile"});
    // A bash that reads its commands from a pipe has history expansion off, and `!` would then
    // pass even unquoted. This has to come before the pasted line.
    shell.write("set -o history -H\n");
    shell.write("sudo() { \"$@\"; }\n");
    // Either a function or a PATH assignment; it decides what `plivok-serwer` means, so it also
    // precedes the line.
    shell.write(serverTool.toUtf8() + "\n");
    shell.write(line.toUtf8() + "\n");
    // Bash leaves at the end of its input, with the status of the last command, which is the
    // pasted line.
    shell.closeWriteChannel();
    shell.waitForFinished(20'000);
    return {shell.exitCode(), shell.readAllStandardOutput() + shell.readAllStandardError()};
}

} // namespace

TEST(OwnerLineInAShell, PastesAsOneCommandWithExactlyItsWords)
{
    const auto out = test::freshFolder("words") / "argv";
    // Ends each word with a NUL, which no argument can contain, so spaces and line breaks inside a
    // word can't be mistaken for word ends.
    const QString stub = "plivok-serwer() { printf '%s\\0' \"$@\" > " + QString::fromStdString(out.string()) + "; }";
    for (const auto& [name, computer] : awkward) {
        const auto key = keyText();
        const auto line = OwnerLine::line(key, name + " Kowal", computer);
        EXPECT_FALSE(line.contains(u'\n')) << "one line";
        // Otherwise a line that ran nothing could pass on the previous round's file.
        std::filesystem::remove(out);
        const auto [status, said] = paste(line, stub, test::freshFolder("unused"));
        ASSERT_EQ(status, 0) << said.toStdString();
        QFile file(QString::fromStdString(out.string()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << line.toStdString() << "\n" << said.toStdString();
        // The length is given because the literal holds NULs: 6 + 1 + 10 + 1 = 18. The surname is
        // absent, since only the first word is passed on; the tab in the last name doesn't end a
        // word.
        const QByteArray expected = QByteArray("reruvu\0wlasciciel\0", 18) + key.toUtf8() + '\0' + name.toUtf8() + '\0'
                                    + computer.toUtf8() + '\0';
        EXPECT_EQ(file.readAll(), expected) << line.toStdString();
    }
}

TEST(OwnerLineInAShell, EnrolsTheKeyAtTheStandInServer)
{
    const auto state = test::freshFolder("serwer") / "stan";
    const auto path = "PATH=" + qEnvironmentVariable("PLIVOK_BIN") + ":$PATH";
    QStringList keys;
    for (const auto& [name, computer] : awkward) {
        keys << keyText();
        const auto [status, said] = paste(OwnerLine::line(keys.back(), name, computer), path, state);
        ASSERT_EQ(status, 0) << said.toStdString();
    }
    SerwerStan stan(state);
    stan.with([&](SerwerStan::Doc& doc) {
        const auto& team = doc["operatorzy"];
        // Stops before the loop could index past awkward or keys; entries are compared in the
        // order they were enrolled.
        ASSERT_EQ(team.size(), std::size(awkward));
        for (std::size_t i = 0; i < team.size(); ++i) {
            const auto pub = *Base64Url::decodeLenient(keys[qsizetype(i)]);
            EXPECT_EQ(team[i]["klucz_id"], reruvuKeyId(pub).toStdString());
            EXPECT_EQ(team[i]["imie"], awkward[i].first.toStdString());
            EXPECT_EQ(team[i]["urzadzenie"], awkward[i].second.toStdString());
            EXPECT_EQ(team[i]["rola"], "wlasciciel");
        }
    });
}

TEST(OwnerLine, NamesTheOperatorByTheFirstWordAndFallsBackWhenNothingIsGiven)
{
    const struct {
        QString fullName, computer, names;
    } cases[] = {
        {"Ola Maria Nowak", "Pracownia", "'Ola' 'Pracownia'"},
        {"   Ola   Nowak ", "Pracownia", "'Ola' 'Pracownia'"},
        {"", "Pracownia", "'Ty' 'Pracownia'"},
        {"    ", "", "'Ty' 'komputer'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OwnerLine::line(u"KEY", c.fullName, c.computer),
                  "sudo plivok-serwer reruvu wlasciciel KEY " + c.names)
            << c.fullName.toStdString();
}
