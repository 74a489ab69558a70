/*
 * Checks the words, buttons and faces that NoticeWords::of and NoticeWords::faceOf give a notice,
 * without opening any window. A test builds an arrival or another kind of notice, pairs it with a
 * context from listing(), and compares the result with the expected text, mostly through spaced()
 * so that no-break spaces don't matter. The language comes from whichever Language::Binding is
 * alive at the time of the call, so a binding is made before the words are asked for. The arrivals
 * only carry paths; nothing is read from or written to disk here.
 */
#include "app/statusbar/NoticeWords.h"
#include "base/Language.h"

#include <gtest/gtest.h>

using namespace plivok;
namespace fs = std::filesystem;

namespace {

// Both file() and listing() use this folder, so a file made without a folder of its own counts as
// having landed in Downloads.
const fs::path downloads = "/home/ola/Pobrane";
const QString nbsp = QStringLiteral("\u00a0");

// The name must be relative: joined to the folder, an absolute path would replace it. A slash in
// the name adds a level, so "<b>x</b>" gives a url one folder below Downloads, and its case still
// expects "W Pobranych".
Arrival file(const char* name, ItemKind kind = ItemKind::file, fs::path folder = downloads)
{
    Arrival arrival;
    // A fresh id for each arrival: the context lists ids, so two arrivals with equal names still
    // count as different things.
    arrival.id = QUuid::createUuid();
    arrival.name = QString::fromUtf8(name);
    arrival.kind = kind;
    arrival.url = folder / name;
    return arrival;
}

// A text has no url. Its words are kept exactly as given, line breaks and tabs included, so that
// the folding into one line is left to the code under test.
Arrival text(const char* words)
{
    Arrival arrival;
    arrival.id = QUuid::createUuid();
    arrival.name = QStringLiteral("Tekst");
    arrival.kind = ItemKind::text;
    arrival.text = QString::fromUtf8(words);
    return arrival;
}

/// The words with the no-break spaces of Polish typesetting read as spaces; one test checks them.
QString spaced(QString text)
{
    // The parameter is a copy, so replacing in place leaves the caller's string alone.
    return text.replace(QChar(0xa0), u' ');
}

// A missing text reads as "-", so it cannot pass for an expected empty string.
QString spaced(const std::optional<QString>& text)
{
    return text ? spaced(*text) : QStringLiteral("-");
}

// Labels keep the order of the buttons, which makes that order part of each comparison.
std::vector<QString> labels(const NoticeWords& words)
{
    std::vector<QString> out;
    for (const auto& button : words.buttons)
        out.push_back(spaced(button.label));
    return out;
}

// Nothing copied yet and no transfer under way; a test that needs either sets it on the returned
// context.
NoticeWords::Context listing(std::vector<QUuid> ids)
{
    return {std::move(ids), downloads, false, std::nullopt};
}

} // namespace

TEST(NoticeWords, ArrivalsSayWhereTheyAreAndOfferWhatIsLeftToDo)
{
    const Language::Binding polish{Language::pl};
    const auto photo = file("IMG_1.jpg", ItemKind::photo);
    // The only arrival here outside Downloads. Its case lists it on the clipboard and still
    // expects the notice to say where it failed to go, with "Pozwól" as the single button.
    const auto lost = file("raport.pdf", ItemKind::file, "/home/ola/.local/share/Plivok/Odebrane");
    // The line break has to come out as a space: the subtitle shows "kup mleko i chleb".
    const auto note = text("kup mleko\ni chleb");
    struct Case {
        const char* what;
        Notice notice;
        NoticeWords::Context context;
        QString title;
        QString subtitle;
        std::vector<QString> buttons;
    };
    // The clipboard wins over the folder: a listed photo says so and loses "Kopiuj", an unlisted
    // one names the folder and offers it. The number appears from two up, so ids {photo, another}
    // give "2 rzeczy w schowku", while a parcel of one reads just "Ania · Pobrane".
    const Case cases[] = {
        {"a photo on the clipboard alone", {photo}, listing({photo.id}), "IMG_1.jpg", "W schowku · Ctrl+V", {"Otwórz"}},
        {"a photo not on it", {photo}, listing({}), "IMG_1.jpg", "W Pobranych", {"Kopiuj", "Otwórz"}},
        {"a photo listed with another",
         {photo},
         listing({photo.id, QUuid::createUuid()}),
         "IMG_1.jpg",
         "2 rzeczy w schowku · Ctrl+V",
         {"Otwórz"}},
        {"a text on the clipboard", {note}, listing({note.id}), "Tekst w schowku · Ctrl+V", "kup mleko i chleb", {}},
        {"a text that is not", {note}, listing({}), "Tekst", "kup mleko i chleb", {"Kopiuj"}},
        {"a file outside Downloads, listed or not",
         {lost},
         listing({lost.id}),
         "raport.pdf",
         "Nie trafiło do Pobranych",
         {"Pozwól"}},
        {"a parcel of one from a stranger",
         {ParcelNotice{photo, 1, "Ania", false}},
         listing({}),
         "IMG_1.jpg",
         "Ania · Pobrane",
         {"Kopiuj", "Otwórz"}},
        {"a parcel of three",
         {ParcelNotice{photo, 3, "Ania", false}},
         listing({}),
         "IMG_1.jpg",
         "Ania · 3 rzeczy · Pobrane",
         {"Kopiuj", "Otwórz"}},
        {"a parcel on the clipboard",
         {ParcelNotice{photo, 2, "Ania", true}},
         listing({photo.id, QUuid::createUuid()}),
         "IMG_1.jpg",
         "Ania · 2 rzeczy w schowku · Ctrl+V",
         {"Otwórz"}},
        {"a name that looks like markup stays as it is",
         {file("<b>x</b>")},
         listing({}),
         "<b>x</b>",
         "W Pobranych",
         {"Kopiuj", "Otwórz"}},
    };
    for (const auto& [what, notice, context, title, subtitle, buttons] : cases) {
        const auto words = NoticeWords::of(notice, context);
        EXPECT_EQ(spaced(words.title), title) << what;
        EXPECT_EQ(spaced(words.subtitle), subtitle) << what;
        EXPECT_EQ(labels(words), buttons) << what;
        // Each arrival keeps its title to one line, whatever its kind or place.
        EXPECT_EQ(words.titleLines, 1) << what;
    }
}

// With copied set, the confirmation stands alone: "Otwórz" is gone although the same listed photo
// has it in the table above. The file can still be reached, through reveals.
TEST(NoticeWords, AfterACopyTheButtonConfirmsAndOpenGoes)
{
    const Language::Binding polish{Language::pl};
    const auto photo = file("IMG_1.jpg", ItemKind::photo);
    auto context = listing({photo.id});
    context.copied = true;
    const auto words = NoticeWords::of({photo}, context);
    // An assertion that stops the test, because the next line reads the first button and must not
    // index an empty list.
    ASSERT_EQ(labels(words), std::vector<QString>{"Skopiowano"});
    EXPECT_EQ(words.buttons[0].symbol, "checkmark");
    EXPECT_EQ(words.reveals, photo.url);
}

TEST(NoticeWords, CountsTakeEachLanguagesForms)
{
    const auto photo = file("a.jpg", ItemKind::photo);
    struct Case {
        qint64 count;
        Language language;
        QString listed;
        QString parcel;
    };
    // Polish has separate plural classes for 2 and 5, and 22 falls in the class of 2, but for this
    // noun both are written "rzeczy". One drops the number altogether in both languages.
    const Case cases[] = {
        {1, Language::pl, "W schowku · Ctrl+V", "Ania · Pobrane"},
        {2, Language::pl, "2 rzeczy w schowku · Ctrl+V", "Ania · 2 rzeczy · Pobrane"},
        {5, Language::pl, "5 rzeczy w schowku · Ctrl+V", "Ania · 5 rzeczy · Pobrane"},
        {22, Language::pl, "22 rzeczy w schowku · Ctrl+V", "Ania · 22 rzeczy · Pobrane"},
        {1, Language::en, "On the clipboard · Ctrl+V", "Ania · Downloaded"},
        {2, Language::en, "2 items on the clipboard · Ctrl+V", "Ania · 2 items · Downloaded"},
        {5, Language::en, "5 items on the clipboard · Ctrl+V", "Ania · 5 items · Downloaded"},
        {22, Language::en, "22 items on the clipboard · Ctrl+V", "Ania · 22 items · Downloaded"},
    };
    for (const auto& [count, language, listed, parcel] : cases) {
        // Bound inside the loop, so each row's language ends with its row.
        const Language::Binding bound{language};
        // The photo's own id comes first so that it counts as listed; random ids fill up the rest.
        // For a count of 1 the loop adds none.
        std::vector<QUuid> ids{photo.id};
        while (qint64(ids.size()) < count)
            ids.push_back(QUuid::createUuid());
        EXPECT_EQ(spaced(NoticeWords::of({photo}, listing(ids)).subtitle), listed) << count;
        // The clipboard list is empty here, so the number can only come from the parcel's own
        // count.
        EXPECT_EQ(spaced(NoticeWords::of({ParcelNotice{photo, count, "Ania", false}}, listing({})).subtitle), parcel)
            << count;
    }
}

TEST(NoticeWords, OtherNoticesHaveTheirOwnWordsAndFaces)
{
    const Language::Binding polish{Language::pl};
    PlivSession session;
    session.folder = QStringLiteral("/home/ola/src/sklep");
    session.prompt = QStringLiteral("popraw\ntesty");
    session.agent = CodeAgent::codex;
    PlivSession withPicture;
    // The same folder as above with a trailing slash; both titles must still say "sklep" and not
    // an empty name.
    withPicture.folder = QStringLiteral("/home/ola/src/sklep/");
    withPicture.prompt = QStringLiteral("x");
    // An attachment changes the face from the prompt to the thing itself. The agent is left at its
    // default, which the button names as Claude.
    withPicture.attachments = {QStringLiteral("/tmp/a.png")};
    ReceiveShortfall shortfall{ItemKind::video, 1, 2'100'000'000, 1'300'000'000};
    struct Case {
        Notice notice;
        QString title;
        std::vector<QString> buttons;
        NoticeFace::Look look;
        QString symbol;
    };
    // The shortfall's "film" symbol goes with its kind, video. Receiving without any progress in
    // the context has no title, no buttons and a blank face.
    const Case cases[] = {
        {{session}, "Sesja w sklep ruszyła", {"Pokaż w Codex"}, NoticeFace::Look::prompt, ""},
        {{withPicture}, "Sesja w sklep ruszyła", {"Pokaż w Claude"}, NoticeFace::Look::thing, ""},
        {{shortfall}, "Nie zmieściło się", {"Zwolnij miejsce"}, NoticeFace::Look::symbol, "film"},
        {{Notice::SessionFailed{"brak folderu"}}, "Sesja nie ruszyła", {}, NoticeFace::Look::symbol, "exclamationmark"},
        {{Notice::ParcelStuck{"Paczka czeka"}}, "Paczka czeka", {}, NoticeFace::Look::symbol, "exclamationmark"},
        {{Notice::Receiving{}}, "", {}, NoticeFace::Look::blank, ""},
    };
    for (const auto& [notice, title, buttons, look, symbol] : cases) {
        const auto words = NoticeWords::of(notice, listing({}));
        EXPECT_EQ(spaced(words.title), title);
        EXPECT_EQ(labels(words), buttons) << title.toStdString();
        const auto face = NoticeWords::faceOf(notice);
        EXPECT_EQ(face.look, look) << title.toStdString();
        EXPECT_EQ(face.symbol, symbol) << title.toStdString();
    }
    EXPECT_EQ(NoticeWords::of({shortfall}, listing({})).subtitleLines, 2);
    // Compared without spaced(), so the line break in the prompt must have become an ordinary
    // space.
    EXPECT_EQ(NoticeWords::of({session}, listing({})).subtitle, "popraw testy");
    EXPECT_EQ(NoticeWords::of({Notice::ParcelDamaged{}}, listing({})).titleLines, 2);
}

TEST(NoticeWords, ATransferShowsItsProgressAndKeepsItsLast)
{
    const Language::Binding polish{Language::pl};
    // The fraction is cut, not rounded: 0.4299 is 42.99 percent and shows as 42%, where rounding
    // would give 43%.
    IncomingNow progress{"IMG_2.mov", ItemKind::video, 0.4299, "120 MB z 280 MB", std::nullopt};
    auto context = listing({});
    // The figures travel in the context; the notice itself only says that something is being
    // received.
    context.progress = progress;
    const auto words = NoticeWords::of({Notice::Receiving{}}, context);
    EXPECT_EQ(words.title, "IMG_2.mov");
    EXPECT_EQ(spaced(words.subtitle), "42% · 120 MB z 280 MB");
    EXPECT_TRUE(words.digits);
    // The announcement is put together apart from the subtitle, with a full stop and a comma in
    // place of the dot between the parts.
    EXPECT_EQ(words.announcement, "IMG_2.mov. 42%, 120 MB z 280 MB");
}

// These comparisons skip spaced() on purpose: the kind of space is what is being checked.
TEST(NoticeWords, OneLetterWordsStayWithTheNextInPolishOnly)
{
    const auto photo = file("a.jpg", ItemKind::photo);
    {
        // The inner braces end the Polish binding before the English one begins.
        const Language::Binding polish{Language::pl};
        EXPECT_EQ(NoticeWords::of({photo}, listing({})).subtitle, "W" + nbsp + "Pobranych");
    }
    const Language::Binding english{Language::en};
    EXPECT_EQ(NoticeWords::of({photo}, listing({})).subtitle, "In Downloads");
}

TEST(NoticeWords, AFaceShowsATextsFirstTwelveWords)
{
    const Language::Binding polish{Language::pl};
    // Fourteen words with a tab inside and blanks at both ends. The face keeps the first twelve,
    // through "dwanaście", joined by single spaces.
    const auto note = text("  jeden dwa\ttrzy cztery pięć sześć siedem osiem dziewięć dziesięć jedenaście "
                           "dwanaście trzynaście czternaście  ");
    const auto face = NoticeWords::faceOf({note});
    EXPECT_EQ(face.words, "jeden dwa trzy cztery pięć sześć siedem osiem dziewięć dziesięć jedenaście dwanaście");
    EXPECT_EQ(face.kind, ItemKind::text);
}
