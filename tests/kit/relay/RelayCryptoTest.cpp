/*
 * Checks how a share's files and its description are sealed with AES-GCM and opened again. A file
 * is cut into fixed segments, sealed under a key derived from the share key and the object's
 * number; the tests compare fixed vectors, sizes, round trips and damaged copies. The helpers
 * write a plain file into a fresh folder, seal it there and hand back the bytes to damage. Later
 * tests turn to failing files, then to the description, a JSON text sealed whole under a key of
 * its own. Bad content is expected as RelayError, a failing file as filesystem_error.
 */
#include "kit/relay/RelayCrypto.h"

#include "base/AesGcm.h"

#include "tests/support/FailingCloses.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <functional>

#include <QFile>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace plivok {
namespace {

namespace fs = std::filesystem;

// The share key 00 01 .. 1f, used by every vector below.
ShareKey countingKey()
{
    ShareKey key;
    for (std::size_t i = 0; i < key.raw.size(); ++i)
        key.raw[i] = std::uint8_t(i);
    return key;
}

void writeFile(const fs::path& path, QByteArrayView bytes)
{
    // Truncating matters because tests write the same names again: a shorter body must not keep
    // the tail of a longer one. The stream closes when the function returns, so the bytes are in
    // the file before the code under test opens it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), bytes.size());
}

QByteArray readFile(const fs::path& path)
{
    QFile file(QString::fromStdString(path.string()));
    // An EXPECT, since an ASSERT needs a function that returns void; after a failed open the
    // caller goes on with empty bytes.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return file.readAll();
}

QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The first term repeats after 256 bytes and would make segments of 65,536 bytes alike. Adding
    // i / 65536 raises the bytes of segment n by n: byte 0 is 0 in segment 0 and 1 in segment 1,
    // so a mix-up of neighbours shows in the opened bytes.
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 65536) & 0xff);
    return bytes;
}

std::string hex(QByteArrayView bytes)
{
    return bytes.toByteArray().toHex().toStdString();
}

// A full segment is 65,536 plain bytes; sealing adds a 16-byte tag, which makes 65,552.
constexpr qsizetype segment = RelayFormat::segmentSize;
constexpr qsizetype sealedSegment = RelayFormat::sealedSegmentSize;

// Expected values from Python's cryptography package (HKDF-SHA256 and AESGCM), not from this code.
TEST(RelayCrypto, MatchesIndependentVectors)
{
    const ShareKey key = countingKey();
    // Pins the key derivation by itself, so a failure here tells a wrong key from a wrong seal
    // below.
    EXPECT_EQ(hex(RelayCrypto::objectKey(key, 1).view()),
              "a244b9ca840919974bdf3cd92b6e542971ab2c37c3947f6796685f5c55391825");

    const fs::path folder = test::freshFolder();
    writeFile(folder / "empty", {});
    // An empty file still makes one segment, which holds nothing but its tag: hence 16.
    EXPECT_EQ(RelayCrypto::encryptFile(folder / "empty", {}, folder / "empty.enc", key, 1), 16);
    EXPECT_EQ(hex(readFile(folder / "empty.enc")), "055f84533a5bfa8f4567769d801e1bc4");

    // One byte past a full segment starts a second one, sealed as 1 byte plus a 16-byte tag. Those
    // 17 bytes are compared below and depend on the segment's number and on its mark as the last.
    writeFile(folder / "zeros", QByteArray(segment + 1, '\0'));
    EXPECT_EQ(RelayCrypto::encryptFile(folder / "zeros", {}, folder / "zeros.enc", key, 1), sealedSegment + 17);
    const QByteArray sealed = readFile(folder / "zeros.enc");
    ASSERT_EQ(sealed.size(), sealedSegment + 17);
    EXPECT_EQ(hex(sealed.right(17)), "5a3928a9d395c315f5fccdc62dfbf54c50");
}

// A file swapped for a pipe after it was measured would hold the sender until some writer closed it.
TEST(RelayCrypto, APipeIsRefusedRatherThanWaitedOn)
{
    const fs::path folder = test::freshFolder();
    // Nothing opens the other end, so a plain blocking open for reading would hang the test
    // instead of failing it.
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    EXPECT_THROW(RelayCrypto::encryptFile(folder / "pipe", "prefix", folder / "pipe.enc", countingKey(), 1),
                 fs::filesystem_error);
    // A device with no size still reads as the empty file it is.
    EXPECT_EQ(RelayCrypto::encryptFile("/dev/null", {}, folder / "null.enc", countingKey(), 1), 16);
}

TEST(RelayCrypto, NoncesNameThePlaceAndTheEnd)
{
    // Twelve bytes: three zeros, the segment number in eight bytes with the highest first, then 1
    // for the last segment and 0 for the others. Segment 1 as the last therefore ends in 01 01.
    // The mark lets a cut at a segment border be noticed, since a segment sealed as a middle one
    // does not open as the last.
    const std::pair<std::pair<std::uint64_t, bool>, const char*> cases[] = {
        {{0, false}, "000000000000000000000000"},
        {{0, true}, "000000000000000000000001"},
        {{1, true}, "000000000000000000000101"},
        {{0x0102030405060708, false}, "000000010203040506070800"},
    };
    for (const auto& [input, expected] : cases) {
        const auto nonce = RelayCrypto::segmentNonce(input.first, input.second);
        EXPECT_EQ(hex({nonce.data(), qsizetype(nonce.size())}), expected);
    }
    // A nonce holds nothing about the object, so two objects use the same nonces for their
    // segments. Different keys per object keep a pair of key and nonce from coming twice.
    EXPECT_NE(hex(RelayCrypto::objectKey(countingKey(), 7).view()),
              hex(RelayCrypto::objectKey(countingKey(), 70).view()));
}

TEST(RelayCrypto, SealedSizeCountsOneTagPerStartedSegment)
{
    // The sealed size is the plain size plus 16 for each started segment, with at least one
    // segment: segment + 1 bytes take two tags, so segment + 1 + 32, which is sealedSegment + 17.
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {0, 16}, {1, 17}, {segment, sealedSegment}, {segment + 1, sealedSegment + 17}, {3 * segment, 3 * sealedSegment},
    };
    for (const auto& [plain, sealed] : cases)
        EXPECT_EQ(RelayCrypto::sealedSize(plain), sealed) << plain;
    // This form adds up a whole share: the description's sealed size as given, 16 for the empty
    // object and 65,552 for the full segment.
    const std::int64_t sizes[] = {0, segment};
    EXPECT_EQ(RelayCrypto::sealedSize(sizes, RelayFormat::maxSealedMetaSize), 65'564 + 16 + 65'552);
}

// Sizes around the segment, around the chunk of sixteen segments, and past the four chunks in flight.
TEST(RelayCrypto, FilesComeBackWhole)
{
    const ShareKey key = ShareKey::random();
    const fs::path folder = test::freshFolder();
    const qsizetype sizes[] = {0,
                               1,
                               segment - 1,
                               segment,
                               segment + 1,
                               16 * segment,
                               17 * segment,
                               17 * segment + 1,
                               33 * segment + 5,
                               64 * segment,
                               100 * segment + 7};
    // The prefix shifts the file's bytes against the segment borders: after ten bytes, a file of
    // segment - 1 spills into a second segment, and the longest prefix fills one segment and puts
    // three bytes into the next before the file starts.
    const QByteArray prefixes[] = {{}, QByteArray("preview10b"), pattern(segment + 3)};
    for (const qsizetype size : sizes) {
        for (const QByteArray& prefix : prefixes) {
            const QByteArray body = pattern(size);
            writeFile(folder / "plain", body);
            const std::int64_t written = RelayCrypto::encryptFile(folder / "plain", prefix, folder / "sealed", key, 3);
            const QByteArray sealed = readFile(folder / "sealed");
            EXPECT_EQ(written, sealed.size());
            EXPECT_EQ(written, RelayCrypto::sealedSize(prefix.size() + size));
            // Sealing in memory must give the same bytes, which is possible because nothing random
            // goes into an object. A round trip alone would miss a mistake that sealing and
            // opening share.
            EXPECT_EQ(sealed, RelayCrypto::sealData(prefix + body, RelayCrypto::objectKey(key, 3).view()))
                << size << " " << prefix.size();

            // Opening returns prefix and file as one run of bytes; splitting them is left to the
            // caller.
            RelayCrypto::decryptFile(folder / "sealed", folder / "opened", key, 3);
            EXPECT_EQ(readFile(folder / "opened"), prefix + body) << size << " " << prefix.size();
        }
    }
}

TEST(RelayCrypto, PrefixComesFirstAndFillsTheFirstSegment)
{
    const fs::path folder = test::freshFolder();
    const ShareKey key = countingKey();
    const QByteArray prefix = "0123456789";
    // 10 + (segment - 10) fills exactly one segment and costs one tag. Were the prefix sealed on
    // its own, a second tag would make the size sealedSegment + 16.
    writeFile(folder / "a", pattern(segment - 10));
    EXPECT_EQ(RelayCrypto::encryptFile(folder / "a", prefix, folder / "a.enc", key, 1), sealedSegment);
    // One more byte starts a second segment, 1 byte and its tag.
    writeFile(folder / "b", pattern(segment - 9));
    EXPECT_EQ(RelayCrypto::encryptFile(folder / "b", prefix, folder / "b.enc", key, 1), sealedSegment + 17);
}

// The sealed object 1 of `size` pattern bytes, made through a file as the sender makes it.
QByteArray sealedPattern(const fs::path& folder, qsizetype size, const ShareKey& key)
{
    // Overwrites `plain` and `sealed` in the folder. The result has to be opened as object 1, or
    // it is refused as tampered.
    writeFile(folder / "plain", pattern(size));
    RelayCrypto::encryptFile(folder / "plain", {}, folder / "sealed", key, 1);
    return readFile(folder / "sealed");
}

// Opening `sealed` fails with `expected`, and the file that was at the output is gone too.
void expectRefused(const fs::path& folder, const char* name, const QByteArray& sealed, const ShareKey& key,
                   std::int64_t index, RelayError::Case expected)
{
    writeFile(folder / "bad", sealed);
    // With an older file in place, the last check shows that a refusal clears the output; without
    // it, a refusal that came before the output was touched would pass too.
    writeFile(folder / "out", "older file");
    try {
        RelayCrypto::decryptFile(folder / "bad", folder / "out", key, index);
        ADD_FAILURE() << name << ": opened";
    } catch (const RelayError& error) {
        // An exception of another type is not caught here and fails the calling test.
        EXPECT_EQ(error.which(), expected) << name;
    }
    EXPECT_FALSE(fs::exists(folder / "out")) << name;
}

TEST(RelayCrypto, ChangedObjectsFailAndLeaveNoOutput)
{
    const ShareKey key = countingKey();
    const fs::path folder = test::freshFolder();
    // Two full segments and a third of 100 bytes, sealed as 116, so the pieces can be cut at
    // multiples of sealedSegment.
    const QByteArray good = sealedPattern(folder, 2 * segment + 100, key);
    const QByteArray first = good.left(sealedSegment), second = good.mid(sealedSegment, sealedSegment),
                     third = good.mid(2 * sealedSegment);

    QByteArray flipped = good;
    // Byte 70,000 lies in the second segment, at 70,000 - 65,552 = 4,448, so the first segment is
    // intact.
    flipped[70'000] = char(flipped[70'000] ^ 1);

    using Case = RelayError::Case;
    struct Row {
        const char* name;
        QByteArray sealed;
        std::int64_t index;
        ShareKey key;
        Case expected;
    };
    // `truncated` is for an end too short to hold a tag: no bytes, or the 15 left of the third
    // segment. Cutting 5 bytes leaves 111 of 116, enough to try, and the tag then fails:
    // `tampered`. With the third segment gone, the second stands last though it was sealed with
    // the mark 0, so its nonce no longer matches. Appended bytes change where the third segment
    // ends, and with it the tag that is checked.
    const Row rows[] = {
        {"segments swapped", second + first + third, 1, key, Case::tampered},
        {"last segment removed", first + second, 1, key, Case::tampered},
        {"a byte appended", good + "x", 1, key, Case::tampered},
        {"a segment appended", good + first, 1, key, Case::tampered},
        {"cut inside the last tag", good.chopped(5), 1, key, Case::tampered},
        {"fewer than a tag left", first + second + third.left(15), 1, key, Case::truncated},
        {"a bit changed", flipped, 1, key, Case::tampered},
        {"another object number", good, 2, key, Case::tampered},
        {"another share key", good, 1, ShareKey::random(), Case::tampered},
        {"empty", {}, 1, key, Case::truncated},
    };
    for (const Row& row : rows)
        expectRefused(folder, row.name, row.sealed, row.key, row.index, row.expected);
}

// Chunks far from the first are read, opened and written while others are in flight; a fault there
// must still leave nothing behind.
TEST(RelayCrypto, FaultsLateInALongObjectLeaveNoOutput)
{
    const ShareKey key = countingKey();
    const fs::path folder = test::freshFolder();
    // 81 segments make six chunks of sixteen, more than the four in flight.
    const QByteArray good = sealedPattern(folder, 80 * segment + 3, key);
    QByteArray flipped = good;
    // Segment 70, counted from 0, is in the fifth chunk: 70 = 4 * 16 + 6.
    flipped[70 * sealedSegment + 9] = char(flipped[70 * sealedSegment + 9] ^ 0x80);

    // The cut leaves whole chunks, so the length gives nothing away; segment 63 is opened as the
    // last and its nonce differs. Segments 40 and 41 share a chunk, so the order within a chunk is
    // covered too.
    const std::pair<const char*, QByteArray> rows[] = {
        {"a bit changed in segment 70", flipped},
        {"cut after segment 64", good.left(64 * sealedSegment)},
        {"segments 40 and 41 swapped", good.left(40 * sealedSegment) + good.mid(41 * sealedSegment, sealedSegment)
                                           + good.mid(40 * sealedSegment, sealedSegment)
                                           + good.mid(42 * sealedSegment)},
    };
    for (const auto& [name, sealed] : rows)
        expectRefused(folder, name, sealed, key, 1, RelayError::Case::tampered);
}

TEST(RelayCrypto, FileFailuresAreFileErrors)
{
    const fs::path folder = test::freshFolder();
    EXPECT_THROW(RelayCrypto::encryptFile(folder / "missing", {}, folder / "out", countingKey(), 1),
                 fs::filesystem_error);
    // A missing input must not leave an empty output behind.
    EXPECT_FALSE(fs::exists(folder / "out"));
    EXPECT_THROW(RelayCrypto::decryptFile(folder / "missing", folder / "out", countingKey(), 1), fs::filesystem_error);
    writeFile(folder / "plain", "x");
    // Missing folders on the way to the output are reported, not created.
    EXPECT_THROW(RelayCrypto::encryptFile(folder / "plain", {}, folder / "no" / "such" / "out", countingKey(), 1),
                 fs::filesystem_error);

    // A folder is refused at its open, and a full device takes no bytes: failures of the reading and
    // the writing thread reach the caller.
    fs::create_directory(folder / "folder");
    EXPECT_THROW(RelayCrypto::encryptFile(folder / "folder", {}, folder / "out", countingKey(), 1),
                 fs::filesystem_error);
    EXPECT_THROW(RelayCrypto::decryptFile(folder / "folder", folder / "out", countingKey(), 1), fs::filesystem_error);
    EXPECT_FALSE(fs::exists(folder / "out"));
    // Forty segments fill more than two chunks, so the write fails while there is more to come.
    writeFile(folder / "large", pattern(40 * segment));
    try {
        // /dev/full opens normally and fails at the write with ENOSPC. The code is checked as well
        // as the type, so the caller learns the first cause and not a later effect of stopping.
        RelayCrypto::encryptFile(folder / "large", {}, "/dev/full", countingKey(), 1);
        ADD_FAILURE() << "wrote to a full device";
    } catch (const fs::filesystem_error& error) {
        EXPECT_EQ(error.code(), std::errc::no_space_on_device);
    }
}

TEST(RelayCrypto, AWriteLostAtTheCloseIsAFileError)
{
    const fs::path folder = test::freshFolder();
    writeFile(folder / "plain", pattern(3 * segment));
    // Made before the failing closes are set up, and outside `out`, because the second call needs
    // a sealed file that is whole.
    RelayCrypto::encryptFile(folder / "plain", {}, folder / "sealed", countingKey(), 1);
    fs::create_directory(folder / "out");
    const test::FailingCloses lost(folder / "out", true);
    // A close can be the first place where a lost write shows, so both directions must report
    // io_error and not return as if the bytes were stored.
    const auto failsAsWrite = [](const std::function<void()>& call) {
        try {
            call();
            ADD_FAILURE() << "a file cut at its close passed as written";
        } catch (const fs::filesystem_error& error) {
            EXPECT_EQ(error.code(), std::errc::io_error);
        }
    };
    failsAsWrite([&] { RelayCrypto::encryptFile(folder / "plain", {}, folder / "out" / "sealed", countingKey(), 1); });
    failsAsWrite([&] { RelayCrypto::decryptFile(folder / "sealed", folder / "out" / "plain", countingKey(), 1); });
    // Two failed closes, one for each call, show that the errors came from the closes and not from
    // some other fault.
    EXPECT_EQ(lost.failed(), 2);
    EXPECT_FALSE(fs::exists(folder / "out" / "plain")) << "an opened file that was cut is not left";
}

ShareMeta photoMeta()
{
    return ShareMeta::make({{.name = u"zdjęcie.jpg"_qs, .type = "image/jpeg", .size = 3, .kind = ItemKind::photo}},
                           1'700'000'000);
}

TEST(RelayCrypto, MetaIsSortedJsonSealedUnderTheMetaKey)
{
    const ShareMeta meta = photoMeta();
    // Compared byte for byte because the sealed vector below depends on it: sorted keys, no
    // spaces, letters beyond ASCII as UTF-8 and not as escapes. `v` is 1 without being passed, and
    // fields left unset do not appear.
    EXPECT_EQ(meta.toJson(),
              QByteArray(R"({"items":[{"kind":"photo","name":"zdjęcie.jpg","size":3,"type":"image/jpeg"}],)"
                         R"("sent":1700000000,"v":1})"));
    // From Python's cryptography package, with the nonce 07 repeated twelve times.
    const QByteArray nonce(12, '\x07');
    // The nonce is passed in so that the result is fixed. It stands at the front of the sealed
    // bytes, as 24 hex digits, followed by the ciphertext and its tag.
    const QByteArray sealed = RelayCrypto::sealMeta(meta, countingKey(), nonce);
    EXPECT_EQ(hex(sealed), "070707070707070707070707ad6a85bed338920d194cd315ae7ab0cdeab81011941ee1189aebd2846f47f34a"
                           "7ab586a0ab5f830ed3ba96cee9587ec27c40ca5043b8083907c2255958c0f75e62d1fe17a73ea15f12bfb84577"
                           "f3c159c7e55df39c2cf09f903241f4e971793475630f3ce95bb9e3f86079f518e5153755fd0a32f32d40");
    EXPECT_EQ(RelayCrypto::openMeta(sealed, countingKey()), meta);
}

TEST(RelayCrypto, MetaKeysOfEveryFieldAreSorted)
{
    // Optional fields are filled so that their places show: `enc` and `head` come before `kind`,
    // and the keys inside `capsule` are sorted as well. The term's nullopt leaves no member
    // behind.
    ShareMeta meta = ShareMeta::make({{.name = "a",
                                       .type = "text/plain",
                                       .size = 1,
                                       .kind = ItemKind::agentHello,
                                       .enc = "jxl",
                                       .sha256 = "ab",
                                       .head = 5}},
                                     9, CapsuleTerm::make("c1", std::nullopt, true, 0, 1), "Ala");
    EXPECT_EQ(meta.toJson(),
              QByteArray(R"({"capsule":{"capsule":"c1","count":1,"index":0,"sit":true},"items":[{"enc":"jxl","head":5,)"
                         R"("kind":"agent-hello","name":"a","sha256":"ab","size":1,"type":"text/plain"}],"sent":9,)"
                         R"("signed":"Ala","v":1})"));
}

TEST(RelayCrypto, MetaSizeLimits)
{
    const ShareKey key = countingKey();
    const QByteArray nonce(12, '\0');
    const QByteArray bare = ShareMeta::make({{.name = "", .type = "t", .size = 0}}).toJson();
    // Each n adds one byte to the JSON, so length - bare.size() letters give exactly `length`
    // bytes; `length` must not be below bare.size().
    auto metaOfLength = [&](qsizetype length) {
        return ShareMeta::make({{.name = QString(length - bare.size(), u'n'), .type = "t", .size = 0}});
    };
    // Checks the helper first, or the limits below would be tried with the wrong length.
    ASSERT_EQ(metaOfLength(65'536).toJson().size(), 65'536);
    // 65,536 bytes of JSON is the most allowed; a 12-byte nonce and a 16-byte tag make it 65,564.
    EXPECT_EQ(RelayCrypto::sealMeta(metaOfLength(65'536), key, nonce).size(), 65'564);
    try {
        (void)RelayCrypto::sealMeta(metaOfLength(65'537), key, nonce);
        ADD_FAILURE() << "sealed 65,537 bytes";
    } catch (const RelayError& error) {
        EXPECT_EQ(error.which(), RelayError::Case::badMeta);
    }
    // One byte short: a nonce must have twelve.
    EXPECT_THROW((void)RelayCrypto::sealMeta(photoMeta(), key, QByteArray(11, '\0')), RelayError);
}

// Seals a JSON text that this code would not write, as another sender might.
QByteArray sealRaw(QByteArrayView json, const ShareKey& key)
{
    // Takes the key and label that openMeta expects, so the seal itself opens and the outcome
    // depends on the JSON.
    AesGcm cipher(RelayCrypto::metaKey(key).view());
    return cipher.sealCombined(QByteArray(12, '\x01'), json,
                               QByteArray(RelayCrypto::metaLabel.data(), qsizetype(RelayCrypto::metaLabel.size())));
}

TEST(RelayCrypto, MetaThatCannotBeUsedIsBadMeta)
{
    const ShareKey key = countingKey();
    const QByteArray good = RelayCrypto::sealMeta(photoMeta(), key, QByteArray(12, '\0'));
    QByteArray flipped = good;
    // Byte 20 lies past the 12-byte nonce, in the sealed text.
    flipped[20] = char(flipped[20] ^ 0x40);
    // The first two rows sit one byte outside the limits: 65,565 against 65,564, and 27 against 12
    // + 16. The `sealRaw` rows open correctly and fail on their content.
    const std::pair<const char*, QByteArray> rows[] = {
        {"longer than the largest seal", QByteArray(65'565, '\0')},
        {"shorter than nonce and tag", good.left(27)},
        {"changed", flipped},
        {"version 2", sealRaw(R"({"v":2,"items":[]})", key)},
        {"no items", sealRaw(R"({"v":1})", key)},
        {"an unknown kind", sealRaw(R"({"v":1,"items":[{"name":"a","type":"t","size":1,"kind":"tape"}]})", key)},
        {"not JSON", sealRaw("v=1", key)},
    };
    for (const auto& [name, sealed] : rows) {
        try {
            (void)RelayCrypto::openMeta(sealed, key);
            ADD_FAILURE() << name << ": opened";
        } catch (const RelayError& error) {
            EXPECT_EQ(error.which(), RelayError::Case::badMeta) << name;
        }
    }
    EXPECT_THROW((void)RelayCrypto::openMeta(good, ShareKey::random()), RelayError);
    // Version 2 is refused above by default; a caller that lists it gets the same text opened.
    const std::int64_t both[] = {1, 2};
    EXPECT_EQ(RelayCrypto::openMeta(sealRaw(R"({"v":2,"items":[]})", key), key, both).v, 2);
}

TEST(RelayCrypto, SignatureIsCleanedAsItIsRead)
{
    const ShareKey key = countingKey();
    // The text is cut at 40 characters: 50 letters go in, 26 + 14 come out. Outer blanks, control
    // and direction characters are dropped, and a text with nothing left counts as no signature,
    // as does a value that is not a string.
    const std::pair<const char*, std::optional<QString>> rows[] = {
        {R"("signed":"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwx")",
         QString("abcdefghijklmnopqrstuvwxyzabcdefghijklmn")},
        {R"("signed":"  \u0007\u200e  ")", std::nullopt},
        {R"("signed":42)", std::nullopt},
        {R"("signed":null)", std::nullopt},
        {R"("signed":" Ola\u202e\n")", QString("Ola")},
    };
    for (const auto& [member, expected] : rows) {
        const QByteArray json = QByteArray(R"({"v":1,"items":[],)") + member + "}";
        // An unusable signature must not cost the share: the description still opens.
        const ShareMeta meta = RelayCrypto::openMeta(sealRaw(json, key), key);
        EXPECT_EQ(meta.signature, expected) << member;
    }
}

TEST(RelayCrypto, ShareKeysAreExactly32Bytes)
{
    // Too short and too long are both refused, not padded or cut.
    EXPECT_FALSE(ShareKey::from(QByteArray(31, 'k')));
    EXPECT_FALSE(ShareKey::from(QByteArray(33, 'k')));
    ASSERT_TRUE(ShareKey::from(QByteArray(32, 'k')));
    // Two draws of 32 random bytes agree with a chance too small to matter, so equal keys mean a
    // broken source.
    EXPECT_NE(ShareKey::random(), ShareKey::random());
}

} // namespace
} // namespace plivok
