/*
 * Ties the table of sample answers to the directory that holds them, and checks that each listed
 * file reads as the record named beside it. One test walks the table and decodes its files;
 * another walks the directory and looks each JSON file up in the table, so a file without a row
 * and a row without a file both fail. The last test covers the body that is just null. Adding a
 * sample therefore takes two steps: the file itself, and a row here with the type the client reads
 * it as.
 */
#include "kit/console/RwDziennik.h"
#include "kit/console/RwKonto.h"
#include "kit/console/RwMaszyna.h"
#include "kit/console/RwNaduzycia.h"
#include "kit/console/RwNazwa.h"
#include "kit/console/RwNazwy.h"
#include "kit/console/RwPolecenia.h"
#include "kit/console/RwPolecenie.h"
#include "kit/console/RwPuls.h"
#include "kit/console/RwRuch.h"
#include "kit/console/RwTeraz.h"
#include "kit/console/RwWejscie.h"
#include "kit/console/RwZespol.h"
#include "kit/console/RwZgloszenia.h"

#include "tests/kit/console/RwFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

using namespace plivok;
using namespace plivok::test;

namespace {

// Drops the decoded record, so every instantiation has the same signature and records of different
// types fit one table. What is left to observe is whether the read throws.
template <class T>
void read(const char* name)
{
    (void)rwDecodeFixture<T>(name);
}

/// Every sample answer and the record its request is read as: optional where a null body means none.
struct Answer {
    const char* file;
    void (*decode)(const char*);
};

// The type in a row decides how a null body is treated: konto-null.json passes here as
// std::optional<RwKonto>, while the same body under a plain record such as RwNazwy throws.
const Answer answers[] = {
    {"wejscie.json", read<RwWejscie>},
    {"wejscie-moderator.json", read<RwWejscie>},
    {"puls.json", read<std::optional<RwPuls>>},
    {"puls-bez-liczb.json", read<std::optional<RwPuls>>},
    {"teraz-1h.json", read<std::optional<RwTeraz>>},
    {"teraz-24h.json", read<std::optional<RwTeraz>>},
    {"teraz-7d.json", read<std::optional<RwTeraz>>},
    {"teraz-30d.json", read<std::optional<RwTeraz>>},
    {"teraz-12m.json", read<std::optional<RwTeraz>>},
    {"teraz-bez-kontenera.json", read<std::optional<RwTeraz>>},
    {"ruch-1h.json", read<std::optional<RwRuch>>},
    {"ruch-24h.json", read<std::optional<RwRuch>>},
    {"ruch-7d.json", read<std::optional<RwRuch>>},
    {"ruch-30d.json", read<std::optional<RwRuch>>},
    {"ruch-12m.json", read<std::optional<RwRuch>>},
    {"ruch-pusty.json", read<std::optional<RwRuch>>},
    {"maszyna-1h.json", read<std::optional<RwMaszyna>>},
    {"maszyna-24h.json", read<std::optional<RwMaszyna>>},
    {"maszyna-7d.json", read<std::optional<RwMaszyna>>},
    {"maszyna-30d.json", read<std::optional<RwMaszyna>>},
    {"maszyna-12m.json", read<std::optional<RwMaszyna>>},
    {"maszyna-skromna.json", read<std::optional<RwMaszyna>>},
    {"konto.json", read<std::optional<RwKonto>>},
    {"konto-nowe.json", read<std::optional<RwKonto>>},
    {"konto-bez-urzadzen.json", read<std::optional<RwKonto>>},
    {"konto-null.json", read<std::optional<RwKonto>>},
    {"nazwy-podobne.json", read<RwNazwy>},
    {"nazwy-nowe.json", read<RwNazwy>},
    {"nazwy-zgloszone.json", read<RwNazwy>},
    {"nazwy-zastrzezone.json", read<RwNazwy>},
    {"nazwy-puste.json", read<RwNazwy>},
    {"nazwa.json", read<RwNazwa>},
    {"nazwa-bez-podobnej.json", read<RwNazwa>},
    {"zgloszenia-otwarte.json", read<std::optional<RwZgloszenia>>},
    {"zgloszenia-zamkniete.json", read<std::optional<RwZgloszenia>>},
    {"zgloszenia-rezerwa.json", read<std::optional<RwZgloszenia>>},
    {"naduzycia.json", read<std::optional<RwNaduzycia>>},
    {"naduzycia-bez-relay.json", read<std::optional<RwNaduzycia>>},
    {"naduzycia-nikt.json", read<std::optional<RwNaduzycia>>},
    {"naduzycia-limity.json", read<std::optional<RwNaduzycia>>},
    {"naduzycia-recznie.json", read<std::optional<RwNaduzycia>>},
    {"zespol.json", read<std::optional<RwZespol>>},
    {"zespol-drzwi.json", read<std::optional<RwZespol>>},
    {"dziennik.json", read<RwDziennik>},
    {"dziennik-zmiana.json", read<RwDziennik>},
    {"dziennik-lancuch.json", read<RwDziennik>},
    {"dziennik-niepelny.json", read<RwDziennik>},
    {"polecenia.json", read<std::optional<RwPolecenia>>},
    {"polecenia-puste.json", read<std::optional<RwPolecenia>>},
    {"polecenie-czeka.json", read<RwPolecenie>},
    {"polecenie-wykonane.json", read<RwPolecenie>},
    {"polecenie-przekazane.json", read<RwPolecenie>},
    {"polecenie-odrzucone.json", read<RwPolecenie>},
    {"polecenie-ssh.json", read<RwPolecenie>},
};

} // namespace

TEST(RwFixtures, EverySampleAnswerReadsAsItsRecord)
{
    for (const auto& [file, decode] : answers) {
        // The try sits inside the loop so that one unreadable sample is reported and the rest are
        // still tried. Only JsonError is caught: a listed file that can't be opened makes
        // rwFixture throw std::runtime_error, which ends the whole test as a failure.
        try {
            decode(file);
        } catch (const JsonError& error) {
            ADD_FAILURE() << file << ": " << error.what();
        }
    }
}

TEST(RwFixtures, NoSampleAnswerGoesUnread)
{
    // A sample counts as read only through its row in the table; one that some other test decodes
    // but the table lacks still fails here.
    std::set<std::string> listed;
    for (const auto& answer : answers)
        listed.insert(answer.file);
    for (const auto& entry : std::filesystem::directory_iterator{PLIVOK_CONSOLE_FIXTURES}) {
        // Rows hold bare file names, so the directory part is cut off before the lookup. The walk
        // doesn't descend into subdirectories.
        const auto name = entry.path().filename().string();
        if (entry.path().extension() == ".json")
            EXPECT_TRUE(listed.contains(name)) << name << " is read by no test";
    }
}

TEST(RwFixtures, ANullBodyIsNoneOnlyWhereTheClientAllowsIt)
{
    // A null body gives an empty optional, not a record with default fields, so no account can be
    // told from an account with nothing in it.
    EXPECT_EQ(rwDecodeFixture<std::optional<RwKonto>>("konto-null.json"), std::nullopt);
    // The answers read as plain records fail on the same body.
    EXPECT_THROW((void)rwDecodeFixture<RwNazwy>("konto-null.json"), JsonError);
    EXPECT_THROW((void)rwDecodeFixture<RwNazwa>("konto-null.json"), JsonError);
    EXPECT_THROW((void)rwDecodeFixture<RwDziennik>("konto-null.json"), JsonError);
    EXPECT_THROW((void)rwDecodeFixture<RwPolecenie>("konto-null.json"), JsonError);
    EXPECT_THROW((void)rwDecodeFixture<RwWejscie>("konto-null.json"), JsonError);
}
