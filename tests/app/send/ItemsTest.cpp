/*
 * Checks how things to send are named, filtered, staged and packed, mostly with real files in a
 * fresh folder. Outgoing supplies titles, details and the choice of sendable paths, and Staging
 * clears away folders that nothing needs. FolderPacker is tried both as a job through pack and
 * directly through write; its progress callback is where the tests step in to stop it or to change
 * files halfway. The ZipNames tests build their archives byte by byte with plainZip, so every flag
 * is known before markUTF8 runs. The unzip and zipinfo programs are needed to read a packed folder
 * back.
 */
#include "app/send/FolderPacker.h"
#include "app/send/Outgoing.h"
#include "app/send/Staging.h"
#include "app/send/ZipNames.h"

#include "tests/app/send/SendFixtures.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace plivok {
namespace {

namespace fs = std::filesystem;

// The path names no file that is made here; the tests using this item look at its words alone.
Outgoing textItem(const QString& text)
{
    return {"/tekst/Tekst.txt", ItemKind::text, text};
}

TEST(Outgoing, TextsAndLinksAreNamedByTheirWords)
{
    const struct {
        QString text;
        bool link;
        QString title;
        QString detail;
    } cases[] = {
        {"  https://www.example.com/  \n", true, "example.com", "Link"},
        {"https://example.com/a?b=1", true, "example.com/a?b=1", "Link"},
        {"https://example.com/ i coś", false, "https://example.com/ i coś", "Tekst, 26 znaków"},
        {"ftp://example.com/", false, "ftp://example.com/", "Tekst, 18 znaków"},
        {"https:///bez-hosta", false, "https:///bez-hosta", "Tekst, 18 znaków"},
        {"\n\n\r\n", false, "Tekst", "Tekst, 3 znaki"},
        {"\n   słowo  \ndalej", false, "słowo", "Tekst, 17 znaków"},
        {QString::fromUtf8("Zaz\u0307o\u0301\u0142c\u0301"), false, QString::fromUtf8("Zaz\u0307o\u0301\u0142c\u0301"),
         "Tekst, 6 znaków"},
    };
    // Lengths count what a reader sees as characters. The line break "\r\n" is one, so "\n\n\r\n"
    // has 3, and a letter with its combining accent is one, so the last row has 6 characters in 9
    // code points. Blanks count too: the row with "słowo" has 17.
    for (const auto& row : cases) {
        const Outgoing item = textItem(row.text);
        EXPECT_EQ(item.webURL().has_value(), row.link) << row.text.toStdString();
        EXPECT_EQ(item.title(), row.title) << row.text.toStdString();
        EXPECT_EQ(item.detail(), row.detail) << row.text.toStdString();
    }
}

TEST(Outgoing, FilesShowTheirKindAndSize)
{
    const fs::path folder = test::freshFolder();
    test::writeAll(folder / "umowa.docx", QByteArray(1500, 'x'));
    test::writeAll(folder / "notatki.markdown", "abc");
    test::writeAll(folder / "README", "abc");
    test::writeAll(folder / "wakacje.JPG", "abc");
    // Sizes use decimal units, a comma and a no-break space, so 1500 bytes read "1,5 kB". The
    // extension serves as the kind for "docx", while "markdown" and a name without an extension
    // fall back to "Plik". Letter case does not matter: ".JPG" is a photo.
    const struct {
        fs::path file;
        ItemKind kind;
        QString detail;
    } cases[] = {
        {folder / "umowa.docx", ItemKind::file, QString::fromUtf8("DOCX, 1,5\u00a0kB")},
        {folder / "notatki.markdown", ItemKind::file, QString::fromUtf8("Plik, 3\u00a0B")},
        {folder / "README", ItemKind::file, QString::fromUtf8("Plik, 3\u00a0B")},
        {folder / "wakacje.JPG", ItemKind::photo, QString::fromUtf8("Zdjęcie, 3\u00a0B")},
        {folder / "film.mov", ItemKind::video, "Film"}, // gone: the size cannot be read
    };
    for (const auto& row : cases) {
        const Outgoing item = Outgoing::file(row.file);
        EXPECT_EQ(item.kind, row.kind) << row.file;
        EXPECT_EQ(item.detail(), row.detail) << row.file;
        EXPECT_EQ(item.title(), test::text(row.file.filename()));
    }
}

TEST(Outgoing, ListsAreSummedUpByKind)
{
    const std::vector<Outgoing> none;
    EXPECT_EQ(Outgoing::summary(none), "0 rzeczy");
    EXPECT_EQ(Outgoing::details(none), "");
    // The text item is counted as a link because of what it says, although its kind is text.
    const std::vector<Outgoing> mixed{
        {"/a/1.jpg", ItemKind::photo, {}}, {"/a/2.png", ItemKind::photo, {}}, textItem("https://example.com")};
    EXPECT_EQ(Outgoing::summary(mixed), "3 rzeczy");
    EXPECT_EQ(Outgoing::details(mixed), QString::fromUtf8("2 zdjęcia, 1 link"));
    // A list of one is described by the item's own title and detail, not by a count.
    const std::vector<Outgoing> one{textItem("https://example.com")};
    EXPECT_EQ(Outgoing::summary(one), "example.com");
    EXPECT_EQ(Outgoing::details(one), "Link");
}

TEST(Outgoing, DisksAndMissingPathsAreNeverSent)
{
    const fs::path folder = test::freshFolder();
    test::writeAll(folder / "plik.txt", "x");
    fs::create_directories(folder / "katalog");
    // A pipe would block its reader until a writer came; a device has no end.
    ASSERT_EQ(::mkfifo((folder / "potok").c_str(), 0600), 0);
    fs::create_symlink(folder / "potok", folder / "do-potoku");
    // Nine paths go in and two come out, in their dragged order. The root, the mounted /proc, the
    // missing file, the relative path, the pipe and the device all drop out. So does the link to
    // the pipe, which means that a link is judged by its target. plainFiles leaves out the folder
    // as well.
    const std::vector<fs::path> dragged{"/",
                                        folder / "plik.txt",
                                        folder / "nie-ma.txt",
                                        "/proc",
                                        folder / "katalog",
                                        "względna.txt",
                                        folder / "potok",
                                        folder / "do-potoku",
                                        "/dev/zero"};
    EXPECT_EQ(Outgoing::sendable(dragged), (std::vector<fs::path>{folder / "plik.txt", folder / "katalog"}));
    EXPECT_EQ(Outgoing::plainFiles(dragged), (std::vector<fs::path>{folder / "plik.txt"}));
}

TEST(Staging, KeepsExactlyTheFoldersSomethingPointsInto)
{
    const fs::path parent = test::freshFolder();
    fs::create_directories(parent / "root" / "stare");
    test::writeAll(parent / "root" / "luźny.txt", "x");
    const Staging staging(parent / "root");
    const auto kept = *staging.newFolder();
    const auto preparing = *staging.newFolder();
    const auto dropped = *staging.newFolder();
    EXPECT_EQ(kept.filename().string().size(), 36u);
    test::writeAll(kept / "notatka-0" / "Tekst.txt", "x");
    test::writeAll(dropped / "Tekst.txt", "x");
    fs::create_symlink(parent / "root", parent / "link");

    // The kept file is named through a link to the root; the outside file keeps nothing.
    const std::vector<fs::path> keeping{parent / "link" / kept.filename() / "notatka-0" / "Tekst.txt",
                                        parent / "elsewhere.txt"};
    // Cleaning looks at the entries directly below the root. One stays because a kept path lies
    // somewhere inside it, another because it is passed as being prepared, though nothing points
    // into it. The old folder, the loose file and the dropped folder go.
    staging.clean(keeping, preparing);

    std::set<fs::path> left;
    for (const auto& entry : fs::directory_iterator(staging.root()))
        left.insert(entry.path().filename());
    EXPECT_EQ(left, (std::set<fs::path>{kept.filename(), preparing.filename()}));
    EXPECT_TRUE(fs::exists(kept / "notatka-0" / "Tekst.txt"));
}

/// The tree below `folder` as relative names with, for each, "dir", the link's target or the bytes.
std::map<std::string, QByteArray> tree(const fs::path& folder)
{
    std::map<std::string, QByteArray> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const auto name = entry.path().lexically_relative(folder).string();
        // Links must be asked about first: is_directory follows a link, so a link to a folder
        // would otherwise be listed as "dir" and its target never compared.
        if (entry.is_symlink())
            out[name] = "-> " + QByteArray::fromStdString(fs::read_symlink(entry.path()).string());
        else if (entry.is_directory())
            out[name] = "dir";
        else
            out[name] = test::readAll(entry.path());
    }
    return out;
}

TEST(FolderPacker, PolishNamesUnzipAsTheyWere)
{
    const fs::path root = test::freshFolder();
    // The tree gathers what an archive can easily lose: Polish letters, spaces, '#' and '%' in
    // names, an empty folder and a relative link.
    const fs::path source = root / "Zdjęcia z wakacji";
    test::writeAll(source / "Łódź nocą.txt", "noc");
    test::writeAll(source / "pusty/../środek/żółw #1 100%.bin", QByteArray(300'000, '\x07'));
    fs::create_directories(source / "pusty");
    fs::create_symlink("środek/żółw #1 100%.bin", source / "skrót");
    fs::create_symlink(source, root / "dowiązanie");

    FolderPacker packer;
    std::vector<double> progress;
    packer.progress = [&](double fraction) { progress.push_back(fraction); };
    const auto archives =
        test::run(packer.pack({root / "dowiązanie", root / "dowiązanie" / "środek"}, root / "intake"));
    ASSERT_TRUE(archives);
    ASSERT_EQ(archives->size(), 2u);
    // The folder was given through a link, yet the archive bears the name of the folder behind it.
    // Each archive has its own numbered folder, so two folders of the same name would not collide.
    EXPECT_EQ((*archives)[0], root / "intake" / "zip-0" / "Zdjęcia z wakacji.zip");
    EXPECT_EQ((*archives)[1], root / "intake" / "zip-1" / "środek.zip");
    // The last report may arrive after the job has returned its result, hence the wait.
    ASSERT_TRUE(test::waitFor([&] { return !progress.empty() && progress.back() == 1.0; }));

    int status = -1;
    const fs::path out = root / "out";
    fs::create_directories(out);
    test::tool("unzip", {"-q", test::text((*archives)[0]), "-d", test::text(out)}, &status);
    ASSERT_EQ(status, 0);
    // Compares names, link targets and bytes, so a link that was packed as a copy of its file
    // would show up here.
    EXPECT_EQ(tree(out / "Zdjęcia z wakacji"), tree(source));
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1) << "one top folder";
    const QByteArray listing = test::tool("zipinfo", {"-v", test::text((*archives)[0])});
    // Each entry records the system it was made on, which tells a reader how to understand its
    // names and modes. No entry may claim MS-DOS.
    EXPECT_GE(listing.count("file system or operating system of origin:      Unix"), 5);
    EXPECT_FALSE(listing.contains("file system or operating system of origin:      MS-DOS"));
}

TEST(FolderPacker, AStopEndsTheJobWithNothing)
{
    const fs::path root = test::freshFolder();
    // 64 MiB keep the packer busy long enough for a progress report to come before the end; the
    // stop is given from inside that report.
    test::writeAll(root / "duży" / "a.bin", QByteArray(64 << 20, 'a'));
    FolderPacker packer;
    bool started = false;
    packer.progress = [&](double) {
        started = true;
        packer.stop();
    };
    const auto archives = test::run(packer.pack({root / "duży"}, root / "intake"));
    EXPECT_FALSE(archives);
    EXPECT_TRUE(packer.stopped());
    EXPECT_FALSE(fs::exists(root / "intake" / "zip-0" / "duży.zip")) << "a stopped archive is not left half-made";
}

TEST(FolderPacker, AFileThatChangesWhileItIsPackedFailsThePacking)
{
    // Each change makes the file differ from what the walk measured: from 8 MiB to 16 MiB, down to
    // 10 bytes, or no longer a regular file at all.
    const std::pair<const char*, std::function<void(const fs::path&)>> changes[] = {
        {"grows", [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) * 2); }},
        {"shrinks", [](const fs::path& file) { fs::resize_file(file, 10); }},
        // Opened as it was, it would hold the packing until a writer came and went.
        {"becomes a pipe",
         [](const fs::path& file) {
             fs::remove(file);
             ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
         }},
    };
    for (const auto& [what, change] : changes) {
        const fs::path root = test::freshFolder();
        test::writeAll(root / "teczka" / "a.bin", QByteArray(8 << 20, 'a'));
        test::writeAll(root / "teczka" / "b.bin", QByteArray(8 << 20, 'b'));
        // The archive's bytes are read only once it is written out, after the walk measured every file.
        bool changed = false;
        const auto written = FolderPacker::write(
            root / "teczka", root / "teczka.zip", [] { return false; },
            [&](double) {
                // The exchange lets the change happen at the first report only. Repeated, it would
                // double the files again and again, or try to resize a pipe.
                if (!std::exchange(changed, true)) {
                    // Both files are changed because one of them may already have been read by the
                    // time of the first report.
                    change(root / "teczka" / "a.bin");
                    change(root / "teczka" / "b.bin");
                }
            });
        ASSERT_TRUE(changed) << what;
        EXPECT_EQ(written, FolderPacker::Written::changed) << what;
        EXPECT_FALSE(fs::exists(root / "teczka.zip")) << what;
    }
}

/// A stored ZIP archive of the given names, made without any encoding flag, as older tools write it.
QByteArray plainZip(const std::vector<QByteArray>& names)
{
    QByteArray locals;
    QByteArray central;
    // ZIP numbers are little-endian. The low byte goes first, so 0x04034b50 is written as 50 4B 03
    // 04, which is "PK" followed by 3 and 4.
    const auto u16 = [](QByteArray& to, int v) { to.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    const auto u32 = [&](QByteArray& to, qint64 v) {
        u16(to, int(v & 0xFFFF));
        u16(to, int((v >> 16) & 0xFFFF));
    };
    for (const auto& name : names) {
        // Must be taken before the header is appended, since the central header points to where
        // the local one starts. With "ascii.txt" first, the second entry starts at 30 + 9 = 39.
        const qint64 offset = locals.size();
        u32(locals, 0x04034b50);
        u16(locals, 10), u16(locals, 0), u16(locals, 0), u16(locals, 0), u16(locals, 0);
        u32(locals, 0), u32(locals, 0), u32(locals, 0);
        u16(locals, int(name.size())), u16(locals, 0);
        locals += name;
        u32(central, 0x02014b50);
        u16(central, 20), u16(central, 10), u16(central, 0), u16(central, 0), u16(central, 0), u16(central, 0);
        u32(central, 0), u32(central, 0), u32(central, 0);
        u16(central, int(name.size())), u16(central, 0), u16(central, 0), u16(central, 0), u16(central, 0);
        u32(central, 0), u32(central, offset);
        central += name;
    }
    QByteArray end;
    u32(end, 0x06054b50);
    u16(end, 0), u16(end, 0), u16(end, int(names.size())), u16(end, int(names.size()));
    // The central directory's size comes first, then its offset, which equals the length of all
    // local entries as nothing stands before them.
    u32(end, central.size()), u32(end, locals.size()), u16(end, 0);
    return locals + central + end;
}

TEST(ZipNames, FlagsOnlyNamesThatAreUtf8BeyondAscii)
{
    const fs::path folder = test::freshFolder();
    const fs::path archive = folder / "a.zip";
    // The second name is split into pieces because a hex escape takes every hex digit that
    // follows: joined, "\xb3" would swallow the "d". The third name starts with a byte that cannot
    // begin a UTF-8 character, so it must stay unmarked.
    test::writeAll(archive, plainZip({"ascii.txt",
                                      "ł"
                                      "\xc3\xb3"
                                      "dź.txt",
                                      "\x88legacy.txt"}));
    ZipNames::markUTF8(archive);
    const QByteArray bytes = test::readAll(archive);
    // Each entry's flag field, in its local and central header, read from the bytes themselves.
    const auto flagsAt = [&](qsizetype signatureAt) { return quint8(bytes[signatureAt + 7]); };
    std::vector<int> local, central;
    for (qsizetype at = bytes.indexOf("PK\x03\x04"); at >= 0; at = bytes.indexOf("PK\x03\x04", at + 1))
        local.push_back(flagsAt(at));
    for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0; at = bytes.indexOf("PK\x01\x02", at + 1))
        central.push_back(quint8(bytes[at + 9]));
    EXPECT_EQ(local, (std::vector<int>{0, 0x08, 0}));
    EXPECT_EQ(central, (std::vector<int>{0, 0x08, 0}));

    ZipNames::markUTF8(archive);
    EXPECT_EQ(test::readAll(archive), bytes) << "marking twice changes nothing more";
}

TEST(ZipNames, RefusesWhatIsNoArchiveAndLeavesItAsItWas)
{
    const fs::path folder = test::freshFolder();
    QByteArray overlong = plainZip({"żaba.txt"});
    // Offset 10 of the 22-byte end record is the low byte of the total entry count. The archive
    // has a single central header, so the count no longer fits.
    overlong[overlong.size() - 22 + 10] = 2; // the end record promises two entries
    // 21 bytes are one too few for an end record, and 4000 times 'x' contain no signature.
    const QByteArray cases[] = {QByteArray(21, 'P'), QByteArray(4000, 'x'), overlong};
    for (const auto& bytes : cases) {
        test::writeAll(folder / "x.zip", bytes);
        try {
            ZipNames::markUTF8(folder / "x.zip");
            ADD_FAILURE() << "accepted " << bytes.size() << " bytes";
        } catch (const ZipNamesError& error) {
            EXPECT_EQ(error.which(), ZipNamesError::Case::notZip);
        }
        // The contents must be untouched after the refusal, so markUTF8 may not write any flag
        // before it has checked the whole archive.
        EXPECT_EQ(test::readAll(folder / "x.zip"), bytes);
    }
}

} // namespace
} // namespace plivok
