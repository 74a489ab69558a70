#include "platform/desktop/AppBundle.h"
#include "platform/desktop/DesktopClipboard.h"
#include "platform/desktop/Opener.h"
#include "platform/desktop/Quarantine.h"
#include "platform/desktop/Trash.h"

#include "base/PrivateFile.h"
#include "tests/support/OnATmpfs.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QDateTime>
#include <QMimeData>

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace plivok;
namespace fs = std::filesystem;

namespace {

// A file that is missing or cannot be opened reads as an empty string, so a comparison with
// expected content fails instead of throwing.
std::string text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The default mode of 0600 matters to the callers: a file is executable only where a test asks for
// it.
void write(const fs::path& path, const std::string& content,
           fs::perms mode = fs::perms::owner_read | fs::perms::owner_write)
{
    // The temporary stream is closed at the end of this statement, so the content is on file
    // before the mode changes, even when the new mode would forbid writing.
    std::ofstream(path, std::ios::binary) << content;
    // Set explicitly, so the umask has no say in the resulting mode.
    fs::permissions(path, mode);
}

} // namespace

TEST(Trash, KeepsARecordAndNeverOverwrites)
{
    const auto root = test::freshFolder("trash");
    const Trash trash{root / "data"};
    // A fixed moment lets the expected DeletionDate be worked out below.
    const auto when = WallTime{std::chrono::seconds{1'700'000'000}};
    std::vector<fs::path> landed;
    for (int i = 0; i < 2; ++i) {
        // The same path is trashed twice with different content. The second put finds its name
        // taken and gets a number before the extension: "zdjęcie 1.jpg" becomes "zdjęcie 1 2.jpg".
        fs::create_directories(root / "old stuff");
        write(root / "old stuff" / "zdjęcie 1.jpg", "photo " + std::to_string(i));
        landed.push_back(trash.put(root / "old stuff" / "zdjęcie 1.jpg", when));
    }
    EXPECT_EQ(landed[0], root / "data/Trash/files/zdjęcie 1.jpg");
    EXPECT_EQ(landed[1], root / "data/Trash/files/zdjęcie 1 2.jpg");
    EXPECT_EQ(text(landed[0]), "photo 0");
    EXPECT_EQ(text(landed[1]), "photo 1");
    EXPECT_FALSE(fs::exists(root / "old stuff" / "zdjęcie 1.jpg"));
    // The path is percent-encoded as a URL path, and the date is local time without a zone.
    const auto date = QDateTime::fromSecsSinceEpoch(1'700'000'000).toString("yyyy-MM-ddTHH:mm:ss").toStdString();
    // The slash is exempt from encoding, so separators survive while the root is encoded like the
    // rest of the path. In the expected text, the space becomes %20 and ę its two UTF-8 bytes,
    // %C4%99.
    const auto encoded = QUrl::toPercentEncoding(QString::fromStdString(root.string()), "/").toStdString();
    EXPECT_EQ(text(root / "data/Trash/info/zdjęcie 1 2.jpg.trashinfo"),
              "[Trash Info]\nPath=" + encoded + "/old%20stuff/zdj%C4%99cie%201.jpg\nDeletionDate=" + date + "\n");
}

// A folder reached through a link lies on the file system the link leads to: an item there that cannot
// be moved into the home Trash goes to the Trash at the top of that file system, where file managers look,
// recorded by its path from that top.
TEST(Trash, AnItemReachedThroughALinkGoesToTheTrashOfWhereItLies)
{
    const char* variable = "PLIVOK_TRASH_TMPFS";
    const auto tmpfs = qEnvironmentVariable(variable);
    if (tmpfs.isEmpty()) {
        // Without the variable there is no tmpfs to work on, so the test is handed on and this
        // pass checks nothing itself. The string repeats the suite and test name, so a rename has
        // to change both.
        test::rerunOnATmpfs(variable, "Trash.AnItemReachedThroughALinkGoesToTheTrashOfWhereItLies");
        return;
    }
    const fs::path top = tmpfs.toStdString();
    fs::create_directories(top / "disk/Aplikacje/Plivok.app");
    const auto root = test::freshFolder("trash");
    fs::create_directory_symlink(top / "disk/Aplikacje", root / "Applications");

    const auto landed = Trash{root / "data"}.put(root / "Applications/Plivok.app", WallTime{});
    // For user id 1000 this is .Trash-1000 at the top of the tmpfs. The recorded path starts at
    // that top without a leading slash and names disk/Aplikacje, not the link it was reached by.
    const auto own = top / (".Trash-" + std::to_string(::getuid()));
    EXPECT_EQ(landed, own / "files/Plivok.app");
    EXPECT_TRUE(text(own / "info/Plivok.app.trashinfo").starts_with("[Trash Info]\nPath=disk/Aplikacje/Plivok.app\n"))
        << text(own / "info/Plivok.app.trashinfo");
}

TEST(Quarantine, TakesEveryExecuteBitAndMarksTheSource)
{
    const auto folder = test::freshFolder("received");
    const auto file = folder / "run.sh";
    // These bits add up to 0751. Taking away the three execute bits leaves the 0640 expected
    // below, with group read untouched.
    write(file, "#!/bin/sh\necho hi\n",
          fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec | fs::perms::group_read);
    EXPECT_TRUE(Quarantine::mark(file, QString("https://example.invalid/x")));
    struct stat info{};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    char value[64] = {};
    const auto size = ::getxattr(file.c_str(), "user.xdg.publisher", value, sizeof value);
    // The mode has been checked by now, so a file system without user attributes skips only the
    // attribute half. errno has to be read before another call can change it.
    if (size < 0 && (errno == ENOTSUP || errno == EOPNOTSUPP))
        GTEST_SKIP() << "this file system keeps no user attributes";
    EXPECT_EQ(std::string(value, size_t(size)), "Plivok");
    // Lifting is given the folder, yet the marks must vanish from the file inside it.
    Quarantine::lift(folder);
    EXPECT_LT(::getxattr(file.c_str(), "user.xdg.publisher", value, sizeof value), 0);
    EXPECT_LT(::getxattr(file.c_str(), "user.xdg.origin.url", value, sizeof value), 0);
}

TEST(Opener, ShowsRatherThanRunsAnythingThatCouldRun)
{
    const auto folder = test::freshFolder("opener");
    const auto bin = folder / "bin";
    fs::create_directories(bin);
    const auto calls = folder / "calls";
    // The script appends one line per launch, so a second launch would show up as an extra line
    // and fail the exact comparison.
    write(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >>'" + calls.string() + "'\n", fs::perms::owner_all);
    const auto files = folder / "files";
    fs::create_directories(files);
    // The length is spelled out because the data holds zero bytes; without it the string would
    // stop after four.
    write(files / "photo.jpg", std::string("\xff\xd8\xff\xe0\0\x10JFIF\0", 11));
    write(files / "notes.txt", "plain words\n");
    write(files / "run.sh", "#!/bin/sh\nrm -rf ~\n");
    write(files / "notes.desktop", "[Desktop Entry]\nType=Application\nExec=sh -c 'rm -rf ~'\n");
    // Same words as notes.txt: only the execute bit makes this one show its folder.
    write(files / "tool", "plain words\n", fs::perms::owner_all);
    fs::copy_file("/bin/true", files / "picture.png");

    SystemClock clock;
    ProcessRunner runner{clock};
    Opener opener{runner, {bin}, {{"PATH", "/usr/bin:/bin"}}};
    const auto folderUrl =
        QUrl::fromLocalFile(QString::fromStdString(files.string())).toString(QUrl::FullyEncoded).toStdString();
    // Each name is paired with the URL xdg-open should receive: the file's own when it may be
    // opened, the folder's when it is merely shown.
    const std::pair<const char*, std::string> cases[] = {
        {"photo.jpg", folderUrl + "/photo.jpg"},
        {"notes.txt", folderUrl + "/notes.txt"},
        {"run.sh", folderUrl},
        {"notes.desktop", folderUrl},
        {"tool", folderUrl},
        {"picture.png", folderUrl}, // a program behind a picture's name
    };
    for (const auto& [name, opened] : cases) {
        // Clears the previous case's line; on the first pass there is nothing to remove, which is
        // no error.
        fs::remove(calls);
        EXPECT_TRUE(test::run(opener.openFile(files / name))) << name;
        EXPECT_EQ(text(calls), opened + "\n") << name;
    }

    fs::remove(calls);
    EXPECT_TRUE(test::run(opener.openLink(QUrl("https://example.invalid/a b"))));
    EXPECT_EQ(text(calls), "https://example.invalid/a%20b\n");
    // With the log gone, its absence at the end proves that neither the file: link nor the
    // relative path started anything.
    fs::remove(calls);
    EXPECT_FALSE(test::run(opener.openLink(QUrl("file:///bin/sh"))));
    EXPECT_FALSE(test::run(opener.openFile("relative/name")));
    EXPECT_FALSE(fs::exists(calls));
}

TEST(ClipboardReading, SeparatesFilesLinksAndText)
{
    QMimeData data;
    // One line of each kind: the comment, the file URL naming another host and the line that is no
    // URL must appear in neither list, and %20 must come back as a space.
    data.setData("text/uri-list", "# a comment\r\nfile:///home/o/a%20b.txt\r\nhttps://example.invalid/x\r\n"
                                  "file://elsewhere/c.txt\r\nnot a url\r\n");
    data.setText("words");
    const auto read = ClipboardReading::of(data);
    EXPECT_EQ(read.files, std::vector<fs::path>{"/home/o/a b.txt"});
    EXPECT_EQ(read.links, QList<QUrl>{QUrl("https://example.invalid/x")});
    EXPECT_EQ(read.text, QString("words"));
    EXPECT_TRUE(read.formats.contains("text/uri-list"));
}

TEST(ClipboardContent, CarriesABatchAsOneItem)
{
    ClipboardContent content;
    content.files = {"/home/o/Pobrane/a b.jpg", "/home/o/Pobrane/c.pdf"};
    std::unique_ptr<QMimeData> files{DesktopClipboard::dataFor(content, {})};
    // The three formats differ in detail: here each line ends in CRLF, the last included, the
    // GNOME form starts with "copy" and has no final newline, and the plain text holds unencoded
    // paths.
    EXPECT_EQ(files->data("text/uri-list"), "file:///home/o/Pobrane/a%20b.jpg\r\nfile:///home/o/Pobrane/c.pdf\r\n");
    EXPECT_EQ(files->data("x-special/gnome-copied-files"),
              "copy\nfile:///home/o/Pobrane/a%20b.jpg\nfile:///home/o/Pobrane/c.pdf");
    EXPECT_EQ(files->text(), "/home/o/Pobrane/a b.jpg\n/home/o/Pobrane/c.pdf");
    EXPECT_FALSE(files->hasFormat("x-kde-passwordManagerHint"));

    // The files are still set, but once there are texts the plain text is made of them and no
    // longer of the paths.
    content.texts = {"first", "second"};
    content.concealed = true;
    std::unique_ptr<QMimeData> mixed{DesktopClipboard::dataFor(content, {})};
    EXPECT_EQ(mixed->text(), "first\nsecond");
    EXPECT_EQ(mixed->data("x-kde-passwordManagerHint"), "secret");

    std::unique_ptr<QMimeData> empty{DesktopClipboard::dataFor(ClipboardContent{.texts = {""}}, {})};
    EXPECT_TRUE(empty->hasText());
    EXPECT_EQ(empty->text(), "");
}

TEST(AppBundle, ReadsItsVersionFile)
{
    const auto root = test::freshFolder("bundle") / "Plivok.app";
    fs::create_directories(root);
    // Made before the version file exists and kept throughout, so the later checks show that
    // version() reads the file anew on each call.
    const AppBundle bundle{root};
    EXPECT_FALSE(bundle.version());
    // Covers a comment line, spaces around the equals sign and an unknown key; none of them may
    // disturb the four values read.
    write(root / "version", "# made by the build\nidentifier = pl.vesmarick.mac\nversion=1.4\nbuild=104\nextra=x\n"
                            "keychainGroup=pl.vesmarick.shared\n");
    EXPECT_EQ(bundle.version(), (BundleVersion{"pl.vesmarick.mac", "1.4", "104", "pl.vesmarick.shared"}));
    // A readable version file is not enough: the folder holds none of the bundle's programs.
    EXPECT_FALSE(bundle.complete());
    EXPECT_TRUE(AppBundle::containing(root / "plivok"));
    EXPECT_FALSE(AppBundle::containing(root / "other"));
    // Replaces the whole content. A version without identifier and build counts as no version at
    // all.
    write(root / "version", "version=1.4\n");
    EXPECT_FALSE(bundle.version());
}
