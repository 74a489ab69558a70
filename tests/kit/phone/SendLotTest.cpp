/*
 * Checks the record that describes one thing being sent and the small pure functions around it.
 * Phase, fraction and note become a status line in the bound language, names become a letter or an
 * initial, and message text becomes a one-line excerpt. Job names carry a prefix for their road,
 * and a parcel's UUID can be read back from them. The JSON form, equality and hashing are pinned
 * as well, including how absent optionals behave.
 */
#include "kit/phone/SendLot.h"

#include "base/Language.h"

#include <gtest/gtest.h>

#include <limits>

namespace plivok {
namespace {

using Phase = SendLot::Phase;
using State = SendLot::State;

TEST(SendLot, WordsEveryPhaseInBothLanguages)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // The percentage is cut, not rounded, so 0.999 gives 99%, and the plain flag drops it even
    // when the fraction is known. NaN, infinity and 1e300 cannot become an integer percentage, so
    // they fall back to the bare word. A note replaces the words for a failed phase but not for a
    // rejected one.
    const struct {
        State state;
        bool plain;
        const char* polish;
        const char* english;
    } cases[] = {
        {{Phase::preparing, {}, {}}, false, "Szyfruję…", "Encrypting…"},
        {{Phase::sending, 0.5, {}}, false, "Wysyłam 50%", "Sending 50%"},
        {{Phase::sending, 0.999, {}}, false, "Wysyłam 99%", "Sending 99%"},
        {{Phase::sending, 0.01, {}}, false, "Wysyłam 1%", "Sending 1%"},
        // Below one whole per cent there is no percentage to show.
        {{Phase::sending, 0.004, {}}, false, "Wysyłam", "Sending"},
        {{Phase::sending, 0.5, {}}, true, "Wysyłam", "Sending"},
        {{Phase::sending, {}, {}}, false, "Wysyłam", "Sending"},
        // Not clamped.
        {{Phase::sending, 1.5, {}}, false, "Wysyłam 150%", "Sending 150%"},
        {{Phase::sending, nan, {}}, false, "Wysyłam", "Sending"},
        {{Phase::sending, infinity, {}}, false, "Wysyłam", "Sending"},
        {{Phase::sending, 1e300, {}}, false, "Wysyłam", "Sending"},
        {{Phase::waiting, {}, {}}, false, "Czeka na odbiorcę", "Waiting for the recipient"},
        {{Phase::delivered, {}, {}}, false, "Wysłano", "Sent"},
        {{Phase::received, {}, {}}, false, "Odebrano", "Received"},
        {{Phase::rejected, {}, {}}, false, "Nie doszło", "Not delivered"},
        {{Phase::rejected, {}, QString("Brak miejsca")}, false, "Nie doszło", "Not delivered"},
        {{Phase::failed, {}, {}}, false, "Nie doszło", "Not delivered"},
        // A note is shown as it came, untranslated.
        {{Phase::failed, {}, QString("Brak miejsca")}, false, "Brak miejsca", "Brak miejsca"},
        {{Phase::ready, {}, {}}, false, "Gotowe", "Done"},
    };
    for (const auto& row : cases) {
        const auto phase = rawValue(row.state.phase);
        {
            // The binding sets the language while it lives. The block ends the Polish one before
            // the English one begins.
            const Language::Binding polish{Language::pl};
            EXPECT_EQ(SendLot::statusText(row.state, row.plain), QString::fromUtf8(row.polish)) << phase;
        }
        const Language::Binding english{Language::en};
        EXPECT_EQ(SendLot::statusText(row.state, row.plain), QString::fromUtf8(row.english)) << phase;
    }
}

TEST(SendLot, OnlyPhasesAfterWaitingAreFinishedAndThreeAreSuccesses)
{
    // Both answers depend on the phase alone. A rejected or failed lot is finished without being a
    // success.
    const struct {
        Phase phase;
        bool finished;
        bool success;
    } cases[] = {
        {Phase::preparing, false, false}, {Phase::sending, false, false}, {Phase::waiting, false, false},
        {Phase::delivered, true, true},   {Phase::received, true, true},  {Phase::rejected, true, false},
        {Phase::failed, true, false},     {Phase::ready, true, true},
    };
    for (const auto& row : cases) {
        const State state{row.phase, {}, {}};
        EXPECT_EQ(state.isFinished(), row.finished) << rawValue(row.phase);
        EXPECT_EQ(state.isSuccess(), row.success) << rawValue(row.phase);
    }
}

TEST(SendLot, TheLetterIsTheFirstLetterUpperCased)
{
    // The search passes over blanks, digits and symbols until it meets a letter, and gives a
    // question mark when there is none: "  42 ola" gives O, while "123" gives the question mark.
    const std::pair<QString, QString> cases[] = {
        {"  42 ola", "O"},
        {"123", "?"},
        {"", "?"},
        {"łucja", "Ł"},
        {"ßara", "SS"},            // upper-casing may give more than one letter
        {"😀 ewa", "E"},           // an emoji is no letter
        {"a\u0328nia", "A\u0328"}, // the whole character, its mark included
    };
    for (const auto& [name, letter] : cases)
        EXPECT_EQ(SendLot::letterFrom(name), letter) << name.toStdString();
}

TEST(SendLot, TheInitialIsTheFirstCharacterAfterBlanks)
{
    // Unlike letterFrom, this takes whatever comes first after the blanks, so "1abc" gives 1. Text
    // with nothing but blanks has no initial, which is reported as an absent value and not as a
    // question mark.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {" \n\t ania ", "A"}, {"1abc", "1"}, {"ßx", "SS"}, {"   ", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [text, initial] : cases)
        EXPECT_EQ(SendLot::initialOf(text), initial) << text.toStdString();
}

TEST(SendLot, EachDeviceKindHasItsSymbol)
{
    // The symbol is not simply the kind's name: mac and agent have symbols named otherwise.
    EXPECT_EQ(SendLot::symbolFor(DeviceKind::iphone), "iphone");
    EXPECT_EQ(SendLot::symbolFor(DeviceKind::ipad), "ipad");
    EXPECT_EQ(SendLot::symbolFor(DeviceKind::mac), "laptopcomputer");
    EXPECT_EQ(SendLot::symbolFor(DeviceKind::agent), "terminal");
}

TEST(SendLot, TheExcerptIsOneLineOfAtMostEightyCharacters)
{
    // The limit counts whole characters, so these 160 code units must pass uncut. Cutting by code
    // units could also part a letter from its mark.
    const QString eighty = QStringLiteral("a\u0328").repeated(80); // 80 characters of two code units each
    // Runs of white space become one space and the ends are trimmed. Text over the limit keeps 79
    // characters, so that the ellipsis is the 80th.
    const std::pair<QString, QString> cases[] = {
        {QString(100, u'x'), QString(79, u'x') + u'…'},
        {"jeden\n\tdwa", "jeden dwa"},
        {"  krótki   tekst \r\n", "krótki tekst"},
        {eighty, eighty},
        {eighty + u'b', QStringLiteral("a\u0328").repeated(79) + u'…'},
        // The 79th character is a space: it goes before the ellipsis.
        {QString(78, u'a') + u' ' + QString(30, u'b'), QString(78, u'a') + u'…'},
        {"", ""},
    };
    for (const auto& [text, excerpt] : cases)
        EXPECT_EQ(SendLot::excerptOf(text), excerpt) << text.toStdString();
}

TEST(SendLot, JobsNameTheirRoadAndOnlyAParcelsGivesItsID)
{
    // The id is written here in lower case, but job names carry it in upper case. A code goes into
    // its job name unchanged, with its spaces and letter case.
    const QUuid id{QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427")};
    EXPECT_EQ(SendLot::throwJob(id), "rzut-1B4E28BA-2FA1-11D2-883F-0016D3CCA427");
    EXPECT_EQ(SendLot::parcelJob(id), "paczka-1B4E28BA-2FA1-11D2-883F-0016D3CCA427");
    EXPECT_EQ(SendLot::codeJob("AB-12 cd"), "kod-AB-12 cd");

    // Only the lower-case parcel prefix followed by a plain hyphenated UUID is read, in either
    // letter case. Braces are refused although QUuid itself accepts them. The row with a moved
    // hyphen still has 36 characters, so checking the length is not enough. The zero UUID is a
    // valid answer, so a null QUuid cannot be used as the sign of a failed parse.
    const std::pair<QString, std::optional<QUuid>> cases[] = {
        {"paczka-1B4E28BA-2FA1-11D2-883F-0016D3CCA427", id},
        {"paczka-1b4e28ba-2fa1-11d2-883f-0016d3cca427", id},
        {"rzut-1B4E28BA-2FA1-11D2-883F-0016D3CCA427", std::nullopt},
        {"kod-1B4E28BA-2FA1-11D2-883F-0016D3CCA427", std::nullopt},
        {"paczka-{1B4E28BA-2FA1-11D2-883F-0016D3CCA427}", std::nullopt},
        {"paczka-1B4E28BA-2FA1-11D2-883F-0016D3CCA42G", std::nullopt},
        {"paczka-1B4E28BA2FA1-11D2-883F-0016D3CCA427-", std::nullopt},
        {"paczka-nie-uuid", std::nullopt},
        {"paczka-00000000-0000-0000-0000-000000000000", QUuid()},
        {"paczka-00000000-0000-0000-0000-00000000000x", std::nullopt},
        {"paczka-", std::nullopt},
        {"PACZKA-1B4E28BA-2FA1-11D2-883F-0016D3CCA427", std::nullopt},
    };
    for (const auto& [job, parsed] : cases)
        EXPECT_EQ(SendLot::parcelID(job), parsed) << job.toStdString();
}

TEST(SendLot, ABatchAndItsStateAreJsonInDeclarationOrder)
{
    const SendLot lot{"paczka-1B4E28BA-2FA1-11D2-883F-0016D3CCA427",
                      SendLot::Route::person,
                      "Ania",
                      QString("A"),
                      QString("iphone"),
                      "raport.pdf",
                      QString("Cześć"),
                      QString("miniatura-1"),
                      QString("KOD1"),
                      QString("Telefon")};
    const QByteArray text = R"({"job":"paczka-1B4E28BA-2FA1-11D2-883F-0016D3CCA427","route":"person","to":"Ania",)"
                            R"("letter":"A","symbol":"iphone","what":"raport.pdf","excerpt":"Cześć",)"
                            R"("thumbnail":"miniatura-1","code":"KOD1","from":"Telefon"})";
    // The text is compared byte for byte, so reordering the fields of the record changes the
    // encoding and fails here.
    EXPECT_EQ(Json::encode(lot), text);
    EXPECT_EQ(Json::decode<SendLot>(text), lot);

    // Missing optional keys decode to absent values, and absent values are left out when encoding,
    // not written as null. The short form therefore survives a round trip unchanged.
    const auto bare = Json::decode<SendLot>(R"({"job":"kod-X","route":"code","to":"kto","what":"plik"})");
    EXPECT_EQ(bare, (SendLot{"kod-X", SendLot::Route::code, "kto", {}, {}, "plik", {}, {}, {}, {}}));
    EXPECT_EQ(Json::encode(bare), R"({"job":"kod-X","route":"code","to":"kto","what":"plik"})");

    const State sending{Phase::sending, 0.25, {}};
    EXPECT_EQ(Json::encode(sending), R"({"phase":"sending","fraction":0.25})");
    EXPECT_EQ(Json::decode<State>(R"({"phase":"failed","note":"Brak miejsca"})"),
              (State{Phase::failed, {}, QString("Brak miejsca")}));

    // Job, route and what cannot be left to a default: a missing key or an unknown route refuses
    // the whole record.
    const QByteArray refused[] = {
        R"({"job":"kod-X","route":"code","to":"kto"})",              // no "what"
        R"({"job":"kod-X","route":"car","to":"kto","what":"plik"})", // an unknown road
        R"({"route":"mac","to":"kto","what":"plik"})",               // no "job"
    };
    for (const auto& json : refused)
        EXPECT_THROW((void)Json::decode<SendLot>(json), JsonError) << json.constData();
    // The phase follows the same rule: an unknown one and a missing one both throw.
    EXPECT_THROW((void)Json::decode<State>(R"({"phase":"lost"})"), JsonError);
    EXPECT_THROW((void)Json::decode<State>(R"({"fraction":0.5})"), JsonError);
}

TEST(SendLot, EqualValuesHashAlike)
{
    const State a{Phase::sending, 0.5, {}};
    const State b{Phase::sending, 0.5, {}};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, (State{Phase::sending, {}, {}}));
    // The two zeros compare equal but differ in their sign bit, so hashing the raw bits would give
    // equal states different hashes and break lookups in hashed containers.
    EXPECT_EQ((State{Phase::sending, 0.0, {}}), (State{Phase::sending, -0.0, {}}));
    EXPECT_EQ(qHash(State{Phase::sending, 0.0, {}}), qHash(State{Phase::sending, -0.0, {}}));
    // A phase hashes exactly as its raw string does.
    EXPECT_EQ(qHash(Phase::ready), qHash(QStringLiteral("ready")));

    const SendLot lot{"rzut-1", SendLot::Route::mac, "Mac", {}, {}, "zdjęcie", {}, {}, {}, {}};
    SendLot same = lot;
    EXPECT_EQ(qHash(lot), qHash(same));
    // This puts an empty string into the optional; it does not clear it.
    same.from = QString();
    EXPECT_NE(lot, same); // an empty origin is not an absent one
}

} // namespace
} // namespace plivok
