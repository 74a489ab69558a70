/*
 * Checks how FileNames turns a received name into one that can be stored, and how it picks a path
 * that is still free. The first tests feed safe() hostile, empty and overlong names and compare
 * the text that comes back. The later ones pass a name to unique() together with a folder, either
 * real files on disk or a callback that decides what is taken. The length test joins both halves:
 * it cuts a name, then creates two files from it, so the limits are tried against the real file
 * system.
 */
#include "kit/model/FileNames.h"

#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace plivok;

namespace {

QString repeated(const char* piece, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += QString::fromUtf8(piece);
    return text;
}

qsizetype bytes(const QString& text)
{
    // Counts UTF-8 bytes, which is what a Linux file name is limited by; QString::size() would
    // count UTF-16 units instead.
    return text.toUtf8().size();
}

void touch(const std::filesystem::path& path)
{
    // A stream that cannot open its file fails silently, so callers that care must look for the
    // file afterwards.
    std::ofstream{path} << "x";
}

QString nameOf(const std::filesystem::path& path)
{
    return QString::fromStdString(path.filename().string());
}

} // namespace

TEST(FileNames, NeverLeaveTheirFolder)
{
    // Both slash and backslash separate folders, and the last non-empty part is kept, so "a/b/"
    // gives "b". Dots and spaces are stripped from the front in any mixture, while a dot at the
    // end stays. Colons, control characters and invisible characters vanish from the middle
    // without a replacement.
    const std::pair<const char*, const char*> cases[] = {
        {"../../etc/passwd", "passwd"},
        {"C:\\Users\\x\\scan.pdf", "scan.pdf"},
        {"a/b/", "b"},
        {"..hidden", "hidden"},
        {" . .x", "x"},
        {".profile", "profile"},
        {"name.", "name."},
        {"re:port.txt", "report.txt"},
        {"tab\there.txt", "tabhere.txt"},
        {"zero\u200Dwidth.txt", "zerowidth.txt"},
        {"bom\uFEFF.txt", "bom.txt"},
        {"  Raport końcowy.pdf \n", "Raport końcowy.pdf"},
        {"\u00A0\u3000name", "name"},
    };
    for (const auto& [sent, kept] : cases)
        EXPECT_EQ(FileNames::safe(QString::fromUtf8(sent)), QString::fromUtf8(kept)) << sent;
}

TEST(FileNames, NothingLeftGivesTheFallback)
{
    // Each of these loses everything to the rules above: only separators, only dots and spaces, or
    // only invisible and control characters.
    for (const char* sent : {"", "/", "..", "   ", "\\\\\\", "./.", "\u200B\u200E", "\x01\x02"})
        EXPECT_EQ(FileNames::safe(QString::fromUtf8(sent)), FileNames::fallback()) << sent;
    EXPECT_FALSE(FileNames::fallback().isEmpty());
}

TEST(FileNames, LongNamesAreShortenedByCharacters)
{
    const QString base200 = repeated("a", 200);
    // The stem is cut to 160 characters and the extension put back, giving 165 in all.
    EXPECT_EQ(FileNames::safe(base200 + QStringLiteral(".jpeg")), repeated("a", 160) + QStringLiteral(".jpeg"));
    // Thirteen characters after the dot are too many for an extension, so the whole text is cut
    // plainly at 180 and the dot is lost with the rest.
    const QString longExtension = repeated("b", 186) + u'.' + repeated("c", 13);
    EXPECT_EQ(FileNames::safe(longExtension), longExtension.first(180));
    const QString exact = repeated("d", 176) + QStringLiteral(".txt");
    EXPECT_EQ(FileNames::safe(exact), exact);
}

// A name is also cut to fit a Linux file name (255 bytes) with room for " 2": 180 characters of
// several bytes each would otherwise be refused by the file system and the file lost.
TEST(FileNames, LongNamesFitTheFileSystemWithRoomForANumber)
{
    const QString cases[] = {
        repeated("😀", 180),
        repeated("😀", 181),
        repeated("ż", 170) + QStringLiteral(".pdf"),
        repeated("👩‍👩‍👧", 30) + QStringLiteral(".jpeg"),
        repeated("e\u0301", 150) + QStringLiteral(".txt"),
        repeated("x", 10) + repeated("\u0301", 300) + QStringLiteral(".txt"), // one grapheme longer than the limit
        repeated("字", 100) + u'.' + repeated("字", 12),
    };
    const auto folder = test::freshFolder("fit");
    for (const QString& sent : cases) {
        const QString kept = FileNames::safe(sent);
        EXPECT_LE(bytes(kept), FileNames::maxBytes - FileNames::numberRoom) << sent.toStdString();
        EXPECT_FALSE(kept.isEmpty());
        EXPECT_FALSE(kept.startsWith(u'.')) << kept.toStdString();
        // Two UTF-16 units are one whole emoji or two simple letters, so this shows that the start
        // of the name survived.
        EXPECT_TRUE(sent.startsWith(kept.first(2))) << kept.toStdString();
        // The first file must exist before the second call, or unique() would give the same path
        // twice.
        const auto first = FileNames::unique(kept, folder);
        touch(first);
        const auto second = FileNames::unique(kept, folder);
        touch(second);
        EXPECT_TRUE(std::filesystem::exists(first)) << kept.toStdString();
        EXPECT_TRUE(std::filesystem::exists(second)) << kept.toStdString();
        EXPECT_NE(first, second);
    }
    // Short extensions are kept, and cuts fall between characters.
    EXPECT_TRUE(FileNames::safe(repeated("ż", 170) + QStringLiteral(".pdf")).endsWith(u"ż.pdf"));
    // 61 emoji take 244 bytes and a 62nd would make 248. Below, 81 pairs of three bytes plus
    // ".txt" make 247 and one more would make 250, so the two results together pin the limit at
    // 247.
    EXPECT_EQ(FileNames::safe(repeated("😀", 180)), repeated("😀", 61));
    EXPECT_EQ(FileNames::safe(repeated("e\u0301", 150) + QStringLiteral(".txt")),
              repeated("e\u0301", 81) + QStringLiteral(".txt"));
}

TEST(FileNames, UniqueCountsOnFromTwo)
{
    const auto folder = test::freshFolder("unique");
    EXPECT_EQ(nameOf(FileNames::unique(u"a.txt", folder)), u"a.txt");
    // A taken "a 2.txt" does not matter while the plain name is free; it only makes the count skip
    // to 3 once "a.txt" exists as well.
    touch(folder / "a 2.txt");
    EXPECT_EQ(nameOf(FileNames::unique(u"a.txt", folder)), u"a.txt");
    touch(folder / "a.txt");
    EXPECT_EQ(nameOf(FileNames::unique(u"a.txt", folder)), u"a 3.txt");

    std::filesystem::create_directory(folder / "Notatki");
    EXPECT_EQ(nameOf(FileNames::unique(u"Notatki", folder)), u"Notatki 2");

    // The link points at nothing, so a check that follows links would call the name free. The link
    // itself has to count as taken.
    std::filesystem::create_symlink(folder / "nowhere", folder / "link.pdf");
    EXPECT_EQ(nameOf(FileNames::unique(u"link.pdf", folder)), u"link 2.pdf");
}

TEST(FileNames, UniqueAsksTheGivenTest)
{
    std::vector<QString> asked;
    const auto path = FileNames::unique(u"Raport.pdf", "/nowhere", [&](const std::filesystem::path& candidate) {
        asked.push_back(nameOf(candidate));
        // True means the candidate is taken. The size is read after the push, so three candidates
        // are turned down and the fourth is accepted.
        return asked.size() < 4;
    });
    EXPECT_EQ(path, std::filesystem::path("/nowhere/Raport 4.pdf"));
    EXPECT_EQ(asked,
              (std::vector<QString>{u"Raport.pdf"_qs, u"Raport 2.pdf"_qs, u"Raport 3.pdf"_qs, u"Raport 4.pdf"_qs}));
}
