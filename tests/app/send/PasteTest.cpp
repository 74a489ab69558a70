/*
 * Follows pasted, dropped and picked things from their raw formats to the Outbox's draft.
 * PasteContent::read decides on one kind for the whole pasteboard; Outbox::take then turns it into
 * named items or a notice. A Desk gives each case its own Outbox with a fresh folder, a clock
 * moved by hand, a scripted answer for notes and the real helper program for pictures. Some
 * intakes end later than take, so those tests wait with settled before they read the draft. A
 * Pasteboard holds bare pointers, so the test owns the QMimeData and must keep it alive during
 * take.
 */
#include "app/send/NotesPliv.h"
#include "app/send/Outbox.h"
#include "app/send/PasteContent.h"

#include "kit/media/MediaHelper.h"
#include "platform/Process.h"
#include "tests/app/send/SendFixtures.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMimeData>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace plivok {
namespace {

namespace fs = std::filesystem;
using Kind = PasteContent::Kind;

const QByteArray onePixelPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==");

// PLIVOK_BIN names the folder of the helper; if it is not set, the program is looked for in the
// current folder.
fs::path helperProgram()
{
    const char* bin = std::getenv("PLIVOK_BIN");
    return fs::path(bin ? bin : ".") / "plivok-media";
}

/// An Outbox over a relay side with nothing set up, and the real media helper for pictures.
struct Desk {
    // The order of the members matters. Each is built from ones above it, and the Outbox comes
    // last, so it is destroyed before the postbox, clock and script host it was given.
    fs::path root = test::freshFolder();
    ManualClock clock;
    // A child process takes real time, so its runner needs a clock that moves by itself; the other
    // clock stands still until a test advances it.
    SystemClock processClock;
    ProcessRunner runner{processClock};
    MediaHelper media{runner, helperProgram(), root};
    test::TestPostbox postbox;
    // Runs nothing: it keeps the arguments of the latest call in asked and returns the answer set
    // beforehand.
    struct Notes final : ScriptHost {
        Result answer;
        QStringList asked;
        Task<Result> run(QStringList arguments, Duration) override
        {
            asked = arguments;
            co_return answer;
        }
    } notes;
    // The picture converter captures this, so a Desk must stay where it was built and not be
    // copied or moved.
    Outbox outbox{{postbox,
                   clock,
                   root / "work",
                   &notes,
                   [this](QByteArray picture) { return media.png(std::move(picture)); },
                   {}}};

    // Gives false if the preparation does not end within the wait, so callers assert it before
    // they look at the draft.
    bool settled()
    {
        return test::waitFor([&] { return !outbox.preparing(); });
    }
    [[nodiscard]] std::vector<std::pair<QString, ItemKind>> names() const
    {
        std::vector<std::pair<QString, ItemKind>> out;
        for (const auto& item : outbox.draft())
            out.emplace_back(test::text(item.url.filename()), item.kind);
        return out;
    }
};

std::unique_ptr<QMimeData> mime(std::initializer_list<std::pair<QString, QByteArray>> forms)
{
    auto data = std::make_unique<QMimeData>();
    for (const auto& [type, bytes] : forms)
        data->setData(type, bytes);
    return data;
}

// Encoding turns a space, '#' and '%' into %20, %23 and %25, so the name "a #1 100% b.txt" comes
// back whole when the address is parsed.
QByteArray uri(const fs::path& path)
{
    return QUrl::fromLocalFile(test::text(path)).toEncoded();
}

TEST(PasteContent, TheFirstTestThatHoldsDecides)
{
    const fs::path folder = test::freshFolder();
    test::writeAll(folder / "a #1 100% b.txt", "x");
    const QByteArray file = uri(folder / "a #1 100% b.txt");
    const QByteArray gone = uri(folder / "nie-ma.txt");
    // No kind means that there is nothing to take. The rows show which form wins: files over text,
    // promises over an image, an image over its web address, plain text over rich text unless the
    // plain text is blank. A deleted file does not fall back to the text beside it.
    const struct {
        const char* what;
        std::vector<std::pair<QString, QByteArray>> forms;
        std::optional<Kind> kind;
    } cases[] = {
        {"a file with #, % and spaces in its name", {{"text/uri-list", file + "\r\n"}}, Kind::files},
        {"the same name written without escapes",
         {{"text/uri-list", "file://" + QByteArray::fromStdString((folder / "a #1 100% b.txt").string())}},
         Kind::files},
        {"a deleted file, with text beside it", {{"text/uri-list", gone}, {"text/plain", "tekst"}}, std::nullopt},
        {"a whole disk", {{"text/uri-list", "file:///"}}, std::nullopt},
        {"a disk and a file", {{"text/uri-list", "file:///proc\r\n" + file}}, Kind::files},
        {"a file manager's copy", {{"x-special/gnome-copied-files", "copy\n" + file}}, Kind::files},
        {"promises beside an image", {{"XdndDirectSave0", "x"}, {"image/png", onePixelPng}}, Kind::promises},
        {"rich text with a plain form", {{"text/rtf", "{\\rtf1 a}"}, {"text/plain", "a"}}, Kind::text},
        {"rich text with blanks as its plain form",
         {{"text/rtf", "{\\rtf1 a}"}, {"text/plain", " \n"}},
         Kind::richText},
        {"an image with its address",
         {{"image/png", onePixelPng}, {"text/uri-list", "https://example.com/a.png"}},
         Kind::image},
        {"a contact card", {{"text/vcard", "BEGIN:VCARD"}}, Kind::documents},
        {"a web address", {{"text/uri-list", "https://example.com/\r\nmailto:a@example.com"}}, Kind::links},
        {"an address as text only", {{"text/plain", "https://example.com/"}}, Kind::text},
        {"blanks only", {{"text/plain", "  \n\t"}}, std::nullopt},
        {"nothing at all", {}, std::nullopt},
    };
    for (const auto& row : cases) {
        QMimeData data;
        for (const auto& [type, bytes] : row.forms)
            data.setData(type, bytes);
        const auto read = PasteContent::read(Pasteboard::of(data));
        EXPECT_EQ(read ? std::optional{read->kind} : std::nullopt, row.kind) << row.what;
        // In the row with a disk and a file, the disk is dropped and the file remains, so every
        // row of this kind expects the same single path.
        if (read && read->kind == Kind::files)
            EXPECT_EQ(read->files, std::vector<fs::path>{folder / "a #1 100% b.txt"}) << row.what;
    }
    QMimeData spaced;
    // Blanks matter for the decision only. Once a text is accepted, its leading spaces are kept.
    spaced.setData("text/plain", "  wcięte");
    EXPECT_EQ(PasteContent::read(Pasteboard::of(spaced))->text, "  wcięte");
    QMimeData links;
    links.setData("text/uri-list", "https://example.com/\r\nmailto:a@example.com\r\n");
    EXPECT_EQ(PasteContent::read(Pasteboard::of(links))->links,
              (QList<QUrl>{QUrl("https://example.com/"), QUrl("mailto:a@example.com")}));
}

TEST(PasteContent, NotesAreCountedByTheItemsThatCarryThem)
{
    const auto a = mime({{NotesPliv::noteType(), "1"}});
    const auto b = mime({{NotesPliv::noteType(), "2"}});
    const auto c = mime({{"text/plain", "x"}});
    const auto d = mime({{NotesPliv::noteType(), "3"}});
    // Three of the four items carry a note. The plain text between them neither adds to the count
    // nor changes the kind.
    const Pasteboard board{{a.get(), b.get(), c.get(), d.get()}, {}};
    const auto read = PasteContent::read(board);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->kind, Kind::notes);
    EXPECT_EQ(read->notes, 3);
}

TEST(Intake, PastedThingsGetTheirNamesAndKinds)
{
    const fs::path fixtures = test::freshFolder();
    test::tool("convert", {"-size", "2x1", "xc:blue", test::text(fixtures / "a.tiff")});
    const QByteArray tiff = test::readAll(fixtures / "a.tiff");
    // TIFF files begin with "II" or "MM" depending on their byte order. The check tells a failed
    // convert run apart from a fault in the intake.
    ASSERT_TRUE(tiff.startsWith("II*") || tiff.startsWith("MM")) << "the TIFF fixture was not made";

    const struct {
        const char* what;
        std::vector<std::vector<std::pair<QString, QByteArray>>> items;
        // Numbers count the things that were accepted, whatever their names: the broken TIFF uses
        // none, so the JPEG is "Obraz 3", and a PDF after a contact card is "Dokument 2". An item
        // offering both PNG and TIFF is one picture in two forms and gives one file.
        std::vector<std::pair<QString, ItemKind>> draft;
    } cases[] = {
        {"text", {{{"text/plain;charset=utf-8", "Zażółć gęślą jaźń"}}}, {{"Tekst.txt", ItemKind::text}}},
        {"two links",
         {{{"text/uri-list", "https://example.com/a\r\nhttps://example.org/"}}},
         {{"Tekst.txt", ItemKind::text}}},
        {"a PNG", {{{"image/png", onePixelPng}}}, {{"Obraz.png", ItemKind::photo}}},
        {"a TIFF", {{{"image/tiff", tiff}}}, {{"Obraz.png", ItemKind::photo}}},
        {"PNG, a broken TIFF, TIFF and JPEG",
         {{{"image/png", onePixelPng}},
          {{"image/tiff", "II*\0broken"}},
          {{"image/tiff", tiff}},
          {{"image/jpeg", "\xFF\xD8\xFF"}}},
         {{"Obraz.png", ItemKind::photo}, {"Obraz 2.png", ItemKind::photo}, {"Obraz 3.jpg", ItemKind::photo}}},
        {"an item with PNG and TIFF",
         {{{"image/tiff", tiff}, {"image/png", onePixelPng}}},
         {{"Obraz.png", ItemKind::photo}}},
        {"a contact card",
         {{{"text/vcard", "BEGIN:VCARD\r\nFN:Ala\r\nEND:VCARD\r\n"}}},
         {{"Wizytówka.vcf", ItemKind::file}}},
        {"a calendar entry",
         {{{"text/calendar", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"}}},
         {{"Wydarzenie.ics", ItemKind::file}}},
        {"a PDF", {{{"application/pdf", "%PDF-1.4"}}}, {{"Dokument.pdf", ItemKind::file}}},
        {"a card, then a PDF",
         {{{"text/x-vcard", "BEGIN:VCARD"}}, {{"application/pdf", "%PDF-1.4"}}},
         {{"Wizytówka.vcf", ItemKind::file}, {"Dokument 2.pdf", ItemKind::file}}},
    };
    for (const auto& row : cases) {
        Desk desk;
        // Owns the data whose bare pointers the board collects, and lives until the end of the
        // round.
        std::vector<std::unique_ptr<QMimeData>> data;
        Pasteboard board;
        for (const auto& forms : row.items) {
            data.push_back(std::make_unique<QMimeData>());
            for (const auto& [type, bytes] : forms)
                data.back()->setData(type, bytes);
            board.items.push_back(data.back().get());
        }
        ASSERT_TRUE(desk.outbox.take(board)) << row.what;
        ASSERT_TRUE(desk.settled()) << row.what;
        EXPECT_EQ(desk.names(), row.draft) << row.what;
        // Looks at the PNG signature, so a TIFF that was merely renamed to .png would fail.
        for (const auto& item : desk.outbox.draft())
            if (item.url.extension() == ".png")
                EXPECT_TRUE(test::readAll(item.url).startsWith("\x89PNG\r\n\x1a\n")) << row.what;
    }
}

TEST(Intake, LinksAndTextKeepTheirWordsInTheFile)
{
    Desk desk;
    const auto data = mime({{"text/uri-list", "https://example.com/a\r\nhttps://example.org/"}});
    ASSERT_TRUE(desk.outbox.take(Pasteboard::of(*data)));
    ASSERT_EQ(desk.outbox.draft().size(), 1u);
    const Outgoing& item = desk.outbox.draft().front();
    // The addresses are joined with a plain newline instead of the list's "\r\n", and the item and
    // its file must agree.
    EXPECT_EQ(item.text, "https://example.com/a\nhttps://example.org/");
    EXPECT_EQ(test::readAll(item.url), "https://example.com/a\nhttps://example.org/");
    // The file lies directly in the intake's own folder, which is itself directly below the
    // staging root.
    EXPECT_EQ(item.url.parent_path().parent_path(), desk.outbox.staging().root());
}

TEST(Intake, RichTextGivesItsWordsThenItsPictures)
{
    Desk desk;
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0 Helvetica;}}\\f0 Za\\'bf\\'f3\\u322?\\'e6 "
                           "{\\pict\\pngblip\\picw1\\pich1 "
                           + onePixelPng.toHex()
                           + "}\\par "
                             "{\\*\\shppict{\\pict\\jpegblip ffd8ffd9}}{\\nonshppict{\\pict\\wmetafile8 0102}} koniec}";
    const auto data = mime({{"text/rtf", rtf}});
    ASSERT_TRUE(desk.outbox.take(Pasteboard::of(*data)));
    const auto& draft = desk.outbox.draft();
    ASSERT_EQ(draft.size(), 3u);
    EXPECT_EQ(draft[0].text, QString::fromUtf8("Zażółć \n koniec"));
    // Each picture has its own numbered folder, which lets several attachments share one base
    // name.
    EXPECT_EQ(draft[1].url.parent_path().filename(), "0");
    EXPECT_EQ(draft[1].url.filename(), "Załącznik.png");
    EXPECT_EQ(test::readAll(draft[1].url), onePixelPng);
    EXPECT_EQ(draft[2].url.parent_path().filename(), "1");
    EXPECT_EQ(test::readAll(draft[2].url), QByteArray::fromHex("ffd8ffd9"));
}

TEST(Intake, ASecondIntakeSupersedesThePackingAndAFailedOneLeavesIt)
{
    Desk desk;
    const fs::path folder = test::freshFolder();
    // 256 MiB keep the packing going while the checks below run.
    test::writeAll(folder / "duży" / "a.bin", QByteArray(256 << 20, 'a'));
    test::writeAll(folder / "x.txt", "x");
    // Even the plain file waits: nothing enters the draft until the folder is packed.
    ASSERT_TRUE(desk.outbox.take({folder / "x.txt", folder / "duży", folder / "x.txt"}));
    EXPECT_TRUE(desk.outbox.preparing());
    EXPECT_TRUE(desk.outbox.packing());
    EXPECT_TRUE(desk.outbox.draft().empty());

    const auto nothing = mime({{"text/plain", "   "}});
    EXPECT_FALSE(desk.outbox.take(Pasteboard::of(*nothing)));
    EXPECT_TRUE(desk.outbox.packing()) << "an intake that takes nothing leaves the packing";

    const auto text = mime({{"text/plain", "nowe"}});
    ASSERT_TRUE(desk.outbox.take(Pasteboard::of(*text)));
    EXPECT_FALSE(desk.outbox.packing());
    ASSERT_EQ(desk.outbox.draft().size(), 1u);
    EXPECT_EQ(desk.outbox.draft().front().text, "nowe");
    // The stopped packing ends soon and changes nothing; its folder goes with the next tidy-up.
    for (const QDeadlineTimer until(300); !until.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(desk.outbox.draft().size(), 1u);
    EXPECT_FALSE(desk.outbox.notice());
}

TEST(Intake, FoldersArePackedAfterThePlainFiles)
{
    Desk desk;
    const fs::path folder = test::freshFolder();
    test::writeAll(folder / "Katalog" / "w środku.txt", "w");
    test::writeAll(folder / "a.txt", "a");
    test::writeAll(folder / "b.jpg", "b");
    ASSERT_TRUE(desk.outbox.take({folder / "a.txt", folder / "Katalog", folder / "b.jpg", folder / "a.txt"}));
    ASSERT_TRUE(desk.settled());
    // Plain files keep their dragged order, including the one that was dragged twice, and the
    // archive comes after them although its folder was second.
    EXPECT_EQ(desk.names(), (std::vector<std::pair<QString, ItemKind>>{{"a.txt", ItemKind::file},
                                                                       {"b.jpg", ItemKind::photo},
                                                                       {"a.txt", ItemKind::file},
                                                                       {"Katalog.zip", ItemKind::file}}));
    EXPECT_EQ(desk.outbox.draft()[0].url, folder / "a.txt") << "plain files are sent from where they lie";
    // With nothing to send and nothing to explain, take returns false and the four items stay.
    EXPECT_FALSE(desk.outbox.take({"/", folder / "nie-ma"}));
    EXPECT_EQ(desk.outbox.draft().size(), 4u) << "nothing sendable leaves the draft";
}

TEST(Intake, WhatIsNotAFileAloneIsAnsweredWithTheSameNoticeOnEveryRoad)
{
    const fs::path folder = test::freshFolder();
    test::writeAll(folder / "a.txt", "a");
    ASSERT_EQ(::mkfifo((folder / "potok").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", folder / "zera");
    const auto dropped = [&](std::initializer_list<fs::path> paths) {
        QByteArray list;
        for (const auto& path : paths)
            list += uri(path) + "\r\n";
        // The list is captured by value, because the helper that built it has returned by the time
        // the row runs. The QMimeData dies as soon as take returns, so the intake must have read
        // it by then.
        return [list](Desk& desk) {
            const auto data = mime({{"text/uri-list", list}});
            return desk.outbox.take(Pasteboard::of(*data));
        };
    };
    // The second road: paths handed over directly, without a pasteboard.
    const auto picked = [](std::vector<fs::path> paths) {
        return [paths](Desk& desk) { return desk.outbox.take(paths); };
    };
    const struct {
        const char* what;
        std::function<bool(Desk&)> take;
        std::vector<QString> draft;
        std::optional<QString> notice;
    } rows[] = {
        {"a pipe dropped alone", dropped({folder / "potok"}), {}, "Wysłać można tylko pliki i foldery."},
        {"a link to a device picked alone", picked({folder / "zera"}), {}, "Wysłać można tylko pliki i foldery."},
        // Left out as any part that cannot be taken; a notice would not show beside the draft.
        {"a pipe dropped beside a file", dropped({folder / "a.txt", folder / "potok"}), {"a.txt"}, std::nullopt},
    };
    for (const auto& row : rows) {
        Desk desk;
        // Fills the draft first, so that the empty drafts in the table prove that a refusal with a
        // notice also clears what was there.
        const auto earlier = mime({{"text/plain", "wcześniej"}});
        ASSERT_TRUE(desk.outbox.take(Pasteboard::of(*earlier)));
        EXPECT_TRUE(row.take(desk)) << row.what << ": the screen that says why is opened";
        ASSERT_TRUE(desk.settled()) << row.what;
        std::vector<QString> names;
        for (const auto& item : desk.outbox.draft())
            names.push_back(test::text(item.url.filename()));
        EXPECT_EQ(names, row.draft) << row.what;
        EXPECT_EQ(desk.outbox.notice(), row.notice) << row.what;
    }
}

TEST(Intake, PromisedFilesAreCollectedUntilTheLimit)
{
    // A promise whose answers the test scripts: receive passes the folder and the answer callback
    // on to behave.
    struct Promise final : FilePromise {
        int count;
        std::function<void(fs::path, Answer)> behave;
        int fileCount() const override { return count; }
        void receive(fs::path folder, Answer answer) override { behave(std::move(folder), std::move(answer)); }
    };
    Desk desk;
    FilePromise::Answer late;
    auto writes = std::make_shared<Promise>();
    writes->count = 2;
    // Answers for both promised files, one with a path and one with an error. The failure must not
    // cost the file that did arrive.
    writes->behave = [](const fs::path& folder, const FilePromise::Answer& answer) {
        test::writeAll(folder / "z aplikacji.pdf", "%PDF");
        answer(folder / "z aplikacji.pdf", 0);
        answer(std::nullopt, 28);
    };
    auto silent = std::make_shared<Promise>();
    silent->count = 0;
    // Keeps the callback without calling it, which leaves the intake waiting until its time limit.
    silent->behave = [&](const fs::path&, FilePromise::Answer answer) { late = std::move(answer); };
    const auto data = mime({{"XdndDirectSave0", "x"}});
    Pasteboard board = Pasteboard::of(*data);
    board.promises = [&] { return std::vector<std::shared_ptr<FilePromise>>{writes, silent}; };

    ASSERT_TRUE(desk.outbox.take(board));
    EXPECT_TRUE(desk.outbox.preparing());
    // The limit is 180 seconds on the desk's clock: at 179 the intake still waits, and one second
    // later it closes with what it has.
    desk.clock.advance(std::chrono::seconds{179});
    EXPECT_TRUE(desk.outbox.preparing()) << "one promise has not answered yet";
    desk.clock.advance(std::chrono::seconds{1});
    ASSERT_TRUE(desk.settled());
    EXPECT_EQ(desk.names(), (std::vector<std::pair<QString, ItemKind>>{{"z aplikacji.pdf", ItemKind::file}}));
    late(std::nullopt, 1); // after the limit: ignored

    // An empty list of promises is still a drop that was taken: the old draft goes and a notice
    // says why nothing came.
    board.promises = [] { return std::vector<std::shared_ptr<FilePromise>>{}; };
    ASSERT_TRUE(desk.outbox.take(board));
    ASSERT_TRUE(desk.settled());
    EXPECT_TRUE(desk.outbox.draft().empty());
    EXPECT_EQ(desk.outbox.notice(), "Z tego, co upuszczono, nie da się nic wysłać.");
}

TEST(Notes, EveryFailureHasItsWords)
{
    const QByteArray jpeg = "\xFF\xD8\xFF\xE0";
    // Holds three pictures. The PNG's base64 is broken by a line break and spaces after 20
    // characters, which the decoder has to skip.
    const QString html = "<div>a</div><img src=\"data:image/jpeg;base64," + QString::fromLatin1(jpeg.toBase64())
                         + "\"><img src=\"data:image/png;base64,"
                         + QString::fromLatin1(onePixelPng.toBase64()).insert(20, "\n  ") + "\">"
                         + "<img src=\"data:image/svg+xml;base64,PHN2Zy8+\">";
    // The page goes inside a JSON string, so its quotes and line breaks must be escaped; a raw
    // line break would make the answer invalid. U+FFFC is the character that marks an attachment's
    // place, and it must not reach the text.
    const QByteArray two = "[{\"locked\":true},{\"locked\":false,\"text\":\"Notatka \uFFFC\",\"html\":"
                           + QByteArray("\"") + html.toUtf8().replace("\"", "\\\"").replace("\n", "\\n") + "\"}]";
    const struct {
        const char* what;
        ScriptHost::Result answer;
        // The number of notes dragged is compared with the number the script returns. Two notes
        // for two is a match, and the locked one is passed over silently because the other gives
        // content. Two for three asks the user to select the note, although one of them could be
        // read.
        int dragged;
        std::optional<QString> notice;
        std::vector<std::pair<QString, ItemKind>> draft;
    } cases[] = {
        {"one locked, one open",
         {two, {}, 0},
         2,
         std::nullopt,
         {{"Tekst.txt", ItemKind::text},
          {"Obraz.jpg", ItemKind::photo},
          {"Obraz 2.png", ItemKind::photo},
          {"Obraz 3.svg", ItemKind::photo}}},
        {"only one of two selected",
         {two, {}, 0},
         3,
         "Zaznacz tę notatkę w Notatkach i przeciągnij ją jeszcze raz.",
         {}},
        {"all locked",
         {"[{\"locked\":true}]", {}, 0},
         1,
         "Notatki zamkniętej hasłem nie da się wysłać. Otwórz ją i przeciągnij jej tekst.",
         {}},
        {"nothing in it",
         {"[{\"locked\":false,\"text\":\" \uFFFC \"}]", {}, 0},
         1,
         "Notatki nie oddały tej notatki. Przeciągnij jej tekst.",
         {}},
        {"automation refused",
         {{}, "execution error: Not authorized (-1743)", 1},
         1,
         "Plivok nie ma zgody na Notatki. Włącz ją w Ustawieniach systemowych: Prywatność i ochrona, Automatyzacja.",
         {}},
        {"a desktop without the application", {}, 1, "Notatki nie oddały tej notatki. Przeciągnij jej tekst.", {}},
    };
    for (const auto& row : cases) {
        Desk desk;
        // Set before take, because the script may be asked during that very call.
        desk.notes.answer = row.answer;
        std::vector<std::unique_ptr<QMimeData>> data;
        Pasteboard board;
        for (int i = 0; i < row.dragged; ++i) {
            data.push_back(mime({{NotesPliv::noteType(), "x"}}));
            board.items.push_back(data.back().get());
        }
        ASSERT_TRUE(desk.outbox.take(board)) << row.what;
        ASSERT_TRUE(desk.settled()) << row.what;
        EXPECT_EQ(desk.outbox.notice(), row.notice) << row.what;
        EXPECT_EQ(desk.names(), row.draft) << row.what;
        // Compares just the first three arguments; the text of the script is left out.
        EXPECT_EQ(desk.notes.asked.mid(0, 3), (QStringList{"-l", "JavaScript", "-e"})) << row.what;
        if (!row.draft.empty()) {
            EXPECT_EQ(desk.outbox.draft()[0].text, "Notatka");
            // The open note is second in the answer yet lies in "notatka-0", so locked notes use
            // up no number.
            EXPECT_EQ(desk.outbox.draft()[0].url.parent_path().filename(), "notatka-0");
            EXPECT_EQ(test::readAll(desk.outbox.draft()[2].url), onePixelPng);
        }
    }
}

TEST(Outbox, StartsWithAnEmptyStagingRoot)
{
    const fs::path root = test::freshFolder();
    // Leftovers of two sorts, a folder with a file and a loose file; building the Outbox alone has
    // to remove both.
    test::writeAll(root / "work" / "Upuszczone" / "STARE" / "Tekst.txt", "x");
    test::writeAll(root / "work" / "Upuszczone" / "luźny", "x");
    ManualClock clock;
    test::TestPostbox postbox;
    Outbox outbox{{postbox, clock, root / "work"}};
    EXPECT_TRUE(fs::is_empty(root / "work" / "Upuszczone"));
    EXPECT_TRUE(postbox.failureHook) << "the Outbox hears of failed uploads";
}

} // namespace
} // namespace plivok
