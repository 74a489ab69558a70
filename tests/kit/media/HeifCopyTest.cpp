// The box-level copy of a HEIF photo, on photos whose items were placed where a reader finds them but a
// careless copy would not: entries of the oldest form, items placed twice, items that claim the file many
// times over.
#include "kit/media/helper/ImageFile.h"

#include "kit/media/CleanError.h"
#include "kit/media/CleanHEIF.h"

#include "tests/fuzz/media/MediaSeeds.h"
#include "tests/kit/media/Fixtures.h"
#include "tests/kit/media/MediaFixtures.h"
#include "tests/support/TempHome.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/resource.h>

using namespace plivok;
using namespace plivok::fuzz;
using namespace Qt::StringLiterals;
namespace fs = std::filesystem;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLIVOK_ADDRESS_SANITIZER
#endif
#endif

namespace {

QString text(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

/// One item added to a photo: its infe box, and each of its location entries as extents given by offset
/// and length within the bytes that the photo hides for them.
struct Added {
    quint16 id;
    QByteArray infe;
    std::vector<std::vector<std::pair<int, int>>> entries;
};

QByteArray infe(quint16 id, const char* type)
{
    return fullBox("infe", be16(id) + be16(0) + QByteArray(type, 4) + QByteArray(1, '\0'), 2);
}

/// The oldest form names no item type: only a name, a content type and an encoding.
QByteArray firstVersionInfe(quint16 id, const QByteArray& contentType)
{
    return fullBox("infe", be16(id) + be16(0) + QByteArray(1, '\0') + contentType + QByteArray(2, '\0'), 0);
}

/// ImageMagick's photo, put together again with its meta box last and the old one turned into free space,
/// so that items are added without moving the picture. `hidden` lies in a box of the new meta box, where
/// nothing but an item's own place says what it is.
QByteArray withItems(const QByteArray& hidden, const std::vector<Added>& added)
{
    const fs::path made = test::image({u"-size"_s, u"64x48"_s, u"gradient:red-blue"_s}, u"photo.heic"_s);
    QByteArray photo = test::readFile(made);
    const auto meta = *CleanHEIF::first(CleanHEIF::boxes(view(photo), 0, photo.size()), u"meta");
    QByteArray kept, iinf, iloc;
    for (const auto& child : CleanHEIF::boxes(view(photo), meta.payload() + 4, meta.end)) {
        const QByteArray bytes = photo.mid(child.start, child.end - child.start);
        (child.type == u"iinf" ? iinf : child.type == u"iloc" ? iloc : kept) += bytes;
    }
    // The layout ImageMagick writes: iinf of version 0; iloc of version 1 with 4-byte offsets, lengths and
    // base offsets.
    EXPECT_EQ(iinf.mid(8, 4), QByteArray(4, '\0'));
    EXPECT_EQ(iloc.mid(8, 6), QByteArray("\x01\0\0\0\x44\x40", 6));
    const auto count = [](const QByteArray& box, int at) { return quint16(uchar(box[at]) << 8 | uchar(box[at + 1])); };
    QByteArray infes = iinf.mid(14), entries = iloc.mid(16);
    for (const Added& item : added)
        infes += item.infe;
    const auto locations = [&](qint64 hiddenAt) {
        QByteArray more;
        for (const Added& item : added)
            for (const auto& extents : item.entries) {
                more += be16(item.id) + be16(0) + be16(0) + be32(0) + be16(quint16(extents.size()));
                for (const auto& [offset, length] : extents)
                    more += be32(quint32(hiddenAt + offset)) + be32(quint32(length));
            }
        qsizetype entryCount = count(iloc, 14);
        for (const Added& item : added)
            entryCount += qsizetype(item.entries.size());
        return fullBox("iloc", QByteArray("\x44\x40", 2) + be16(quint16(entryCount)) + entries + more, 1);
    };
    const QByteArray newIinf = fullBox("iinf", be16(quint16(count(iinf, 12) + added.size())) + infes);
    const qint64 hiddenAt = photo.size() + 12 + kept.size() + locations(0).size() + newIinf.size() + 8;
    photo.replace(meta.start + 4, 4, "free");
    return photo + fullBox("meta", kept + locations(hiddenAt) + newIinf + box("free", hidden));
}

/// An Exif item whose TIFF part names the camera's maker.
QByteArray exifItem()
{
    return be32(0) + QByteArray("MM\0*\0\0\0\x08\0\x01\x01\x0F\0\x02\0\0\0\x08\0\0\0\x1A\0\0\0\0Kanonix\0", 34);
}

const QByteArray xmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                       "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
                       "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:creator>Jan Kowalski</dc:creator>"
                       "</rdf:Description></rdf:RDF></x:xmpmeta>";

} // namespace

TEST(HeifCopy, EveryPlaceOfEveryMetadataItemIsWrittenOverOrTheCopyRefused)
{
    const int exif = int(exifItem().size());
    const QByteArray twice = exifItem() + exifItem();
    const QByteArray padded = exifItem() + QByteArray(2000, 'p');
    const int paddedSize = int(padded.size());
    struct Case {
        const char* name;
        QByteArray hidden;
        std::vector<Added> added;
        bool copied;
    };
    const Case cases[] = {
        {"an entry of the oldest form",
         xmp,
         {{20, firstVersionInfe(20, "application/rdf+xml"), {{{0, int(xmp.size())}}}}},
         true},
        {"one item in two entries", twice, {{21, infe(21, "Exif"), {{{0, exif}}, {{exif, exif}}}}}, true},
        {"an entry that cannot be placed before one that can",
         twice,
         {{21, infe(21, "Exif"), {{{0, 0}}, {{exif, exif}}}}},
         false},
        {"extents over the same bytes, more than the file holds",
         padded,
         {{21, infe(21, "Exif"), {{{0, paddedSize}, {0, paddedSize}, {0, paddedSize}, {0, paddedSize}}}}},
         false},
    };
    const fs::path folder = test::freshFolder("source");
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const QByteArray photo = withItems(row.hidden, row.added);
        const fs::path source = folder / "photo.heic", out = folder / "copy.heic";
        test::writeFile(source, photo);
        const auto image = ImageSource::open(source);
        ASSERT_TRUE(image) << "the picture library refuses the fixture";
        const bool copied = ImageCodecs::copyWithoutMetadata(*image, {}, out);
        EXPECT_EQ(copied, row.copied);
        if (copied) {
            const QByteArray after = test::readFile(out);
            ASSERT_EQ(after.size(), photo.size());
            for (const char* what : {"Kanonix", "Kowalski"})
                EXPECT_FALSE(after.contains(what)) << what << " is still there";
            EXPECT_EQ(test::pixels(out), test::pixels(source));
        }
        fs::remove(out);
    }
}

TEST(HeifBytes, EveryPlaceOfEveryMetadataItemIsCleanedInPlace)
{
    const int exif = int(exifItem().size());
    const QByteArray twice = exifItem() + exifItem();
    struct Case {
        const char* name;
        QByteArray hidden;
        std::vector<Added> added;
    };
    const Case cases[] = {
        {"an entry of the oldest form",
         xmp,
         {{20, firstVersionInfe(20, "application/rdf+xml"), {{{0, int(xmp.size())}}}}}},
        {"one item in two entries", twice, {{21, infe(21, "Exif"), {{{0, exif}}, {{exif, exif}}}}}},
    };
    const fs::path folder = test::freshFolder("source");
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const fs::path source = folder / "photo.heic";
        test::writeFile(source, withItems(row.hidden, row.added));
        const fs::path out = test::cleaned(source, CleanHEIF::clean);
        const QByteArray after = test::readFile(out);
        for (const char* what : {"Kanonix", "Kowalski"})
            EXPECT_FALSE(after.contains(what)) << what << " is still there";
        EXPECT_EQ(test::pixels(out), test::pixels(source));
    }
}

TEST(HeifBytes, AMetadataItemWithAnEntryThatCannotBePlacedIsRefused)
{
    const int exif = int(exifItem().size());
    const QByteArray photo = withItems(exifItem() + exifItem(), {{21, infe(21, "Exif"), {{{0, 0}}, {{exif, exif}}}}});
    EXPECT_THROW((void)CleanHEIF::clean(view(photo)), CleanError);
}

TEST(HeifCopy, HostileFilesAreRefusedWithinASecondAndTheHelpersMemory)
{
    // Thousands of items, each with an Exif of its own, cost the picture library seconds at every opening.
    std::vector<Added> many;
    for (quint16 id = 100; id < 100 + ImageSource::mostItems + 1; ++id)
        many.push_back({id, infe(id, "Exif"), {{{0, int(exifItem().size())}}}});
    const QByteArray crowded = withItems(exifItem(), many);
    // The same, though its list says it holds two: the library walks every entry whatever the count says.
    QByteArray understated = crowded;
    const auto top = CleanHEIF::boxes(view(crowded), 0, crowded.size());
    const auto meta = *CleanHEIF::first(top, u"meta");
    const auto iinf = *CleanHEIF::first(CleanHEIF::boxes(view(crowded), meta.payload() + 4, meta.end), u"iinf");
    understated.replace(iinf.payload() + 4, 2, be16(2));
    struct Case {
        const char* name;
        QByteArray file;
        QString refusal;
    };
    const Case cases[] = {
        {"items that claim gigabytes", hostileHeif(), u"unreadableImage"_s},
        {"more items than the limit", crowded, u"tooLarge"_s},
        {"more items than its list declares", understated, u"tooLarge"_s},
    };
    const char* bin = std::getenv("PLIVOK_BIN");
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const fs::path folder = test::freshFolder("source");
        const fs::path source = folder / "photo.heic", out = test::freshFolder("out");
        test::writeFile(source, row.file);
        QProcess helper;
#ifdef PLIVOK_ADDRESS_SANITIZER
        // The address sanitizer reserves far more address space than this for itself, and watches the
        // helper's resident memory against the same figure instead.
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"ASAN_OPTIONS"_s, environment.value(u"ASAN_OPTIONS"_s)
                                                  + u":hard_rss_limit_mb=512:allocator_may_return_null=0"_s);
        helper.setProcessEnvironment(environment);
#else
        helper.setChildProcessModifier([] {
            constexpr rlim_t limit = rlim_t(512) << 20;
            const rlimit space{limit, limit};
            setrlimit(RLIMIT_AS, &space);
        });
#endif
        QElapsedTimer timer;
        timer.start();
        helper.start(text(fs::path(bin ? bin : ".") / "plivok-media"),
                     {u"sanitize"_s, text(out), u"file"_s, u"photo.heic"_s, text(source)});
        ASSERT_TRUE(helper.waitForFinished(120'000));
        EXPECT_LT(timer.elapsed(), 1000) << "refused, but slowly";
        EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit) << helper.readAllStandardError().toStdString();
        EXPECT_EQ(helper.exitCode(), 1);
        const auto answer = QJsonDocument::fromJson(helper.readAllStandardOutput()).object();
        EXPECT_EQ(answer.value(u"error"_s).toString(), row.refusal);
        EXPECT_TRUE(fs::is_empty(out));
    }
}
