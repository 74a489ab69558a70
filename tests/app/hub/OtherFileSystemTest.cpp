/*
 * Checks that files land whole in Downloads when it lies on a different mount than the staging
 * folder. The test runs in two passes: with the environment variable empty it hands itself to the
 * tmpfs rerun and returns, and with it set the value becomes the harness's Downloads. Two files
 * then arrive over the local link and one goes straight into the placing step, after which
 * contents, names and inbox entries are compared.
 */
#include "base/PrivateFile.h"
#include "kit/link/OutgoingItem.h"
#include "kit/link/Uplink.h"
#include "kit/parcels/ReceivedParcel.h"
#include "tests/app/hub/StationHarness.h"
#include "tests/support/OnATmpfs.h"

#include <sys/stat.h>

using namespace plivok;
using namespace plivok::test;
using namespace std::chrono_literals;

namespace {

constexpr const char* downloadsVariable = "PLIVOK_TEST_TMPFS_DOWNLOADS";

dev_t deviceOf(const fs::path& path)
{
    // The `struct` keyword is needed because `stat` also names the function called below.
    struct stat status{};
    return ::stat(path.c_str(), &status) == 0 ? status.st_dev : 0;
}

// Hidden entries are listed too, and the set makes the unspecified order of directory iteration
// irrelevant.
std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

} // namespace

// The staging folder is on another file system than Downloads, so no file can simply be renamed into place.
TEST(OtherFileSystem, DownloadsOnATmpfs)
{
    const auto tmpfs = qEnvironmentVariable(downloadsVariable);
    if (tmpfs.isEmpty()) {
        // The string has to match the suite and test name below, or the rerun would not select
        // this test.
        test::rerunOnATmpfs(downloadsVariable, "OtherFileSystem.DownloadsOnATmpfs");
        return;
    }
    Harness h({.downloads = fs::path(tmpfs.toStdString())});
    // Guards the premise: on one shared device a rename would succeed and the copying would go
    // untested.
    ASSERT_NE(deviceOf(h.downloads), deviceOf(h.root / "cache" / "Rzuty"));

    // The local road: a large file and a small one, thrown by the phone.
    const auto out = test::freshFolder("out");
    QByteArray large(3 * 1024 * 1024 + 7, '\0');
    // The values repeat every 251 bytes (0, 131, 11, ...), a period that fits no power-of-two
    // block, so a block copied twice or out of place changes the contents.
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char(i * 131 % 251);
    PrivateFile::write(large, out / "film.mov");
    PrivateFile::write("notatka", out / "notatka.txt");
    const auto link = *h.station->legacyPairingLink();
    test::run(Uplink::send({OutgoingItem::file(out / "film.mov"), OutgoingItem::file(out / "notatka.txt")},
                           h.endpoint(), link.deviceKey(), h.clock));
    ASSERT_TRUE(test::waitFor([&] { return h.station->inbox().size() == 2; }));

    // The relay road.
    const auto staged = test::freshFolder("incoming") / "zdjecie.jpg";
    PrivateFile::write("jpeg", staged);
    ReceivedParcel parcel;
    parcel.share = QStringLiteral("s-1");
    parcel.items = {{staged, QStringLiteral("zdjecie.jpg"), ItemKind::photo, 4}};
    test::run(
        h.station->placer()(parcel, ParcelFrom::person(QStringLiteral("Ola")), QStringLiteral("Ola"), std::nullopt));

    EXPECT_EQ(*PrivateFile::read(h.downloads / "film.mov"), large);
    EXPECT_EQ(*PrivateFile::read(h.downloads / "notatka.txt"), "notatka");
    EXPECT_EQ(*PrivateFile::read(h.downloads / "zdjecie.jpg"), "jpeg");
    // Nothing half-copied or hidden is left beside them, and every arrival points into Downloads.
    EXPECT_EQ(namesIn(h.downloads), (std::set<std::string>{"film.mov", "notatka.txt", "zdjecie.jpg"}));
    for (const auto& arrival : h.station->inbox())
        EXPECT_FALSE(arrival.isOutside(h.downloads)) << arrival.name.toStdString();
}
