#include "kit/relay/ObjectOpening.h"
#include "kit/relay/RelayCrypto.h"

#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <QFile>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace plivok {
namespace {

namespace fs = std::filesystem;

constexpr qsizetype sealedSegment = RelayFormat::sealedSegmentSize;

QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 37 + i / 65521) & 0xff);
    return bytes;
}

QByteArray readFile(const fs::path& path)
{
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// A download as the receiver sees it: bytes appended to the file in pieces of uneven sizes, each
/// reported once it is on disk; optionally a start from scratch that cuts the file back.
class Download {
public:
    Download(fs::path file, QByteArray object) : file_(std::move(file)), object_(std::move(object))
    {
        std::ofstream(file_, std::ios::binary | std::ios::trunc).flush();
    }

    /// Appends the next piece and gives how far the file now reaches.
    std::int64_t step()
    {
        const std::int64_t piece = std::min<std::int64_t>(object_.size() - on_, 40'000 + 7'919 * (steps_++ % 9));
        append(on_, piece);
        on_ += piece;
        return on_;
    }
    /// A reply from byte 0 to a request that asked to resume: the file starts again, and only half of
    /// what it held is back yet.
    void startOver()
    {
        std::ofstream(file_, std::ios::binary | std::ios::trunc).flush();
        append(0, on_ / 2);
        rewritten_ = on_ / 2;
    }
    /// The rest of what a start from scratch has to write again, then the next piece.
    std::int64_t catchUp()
    {
        append(rewritten_, on_ - rewritten_);
        rewritten_ = 0;
        return step();
    }
    [[nodiscard]] bool cutBack() const { return rewritten_ > 0; }
    [[nodiscard]] std::int64_t size() const { return object_.size(); }

private:
    void append(std::int64_t at, std::int64_t length)
    {
        std::fstream out(file_, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(at);
        out.write(object_.constData() + at, length);
    }

    fs::path file_;
    QByteArray object_;
    std::int64_t on_ = 0;
    std::int64_t rewritten_ = 0;
    int steps_ = 0;
};

struct Sealed {
    ShareKey key = ShareKey::random();
    QByteArray plain = pattern(40 * RelayFormat::segmentSize + 5);
    QByteArray object = RelayCrypto::sealData(plain, RelayCrypto::objectKey(key, 2).view());
};

// The reader runs behind a download that reports as it goes and, once, starts over from byte 0 after it
// had reported more: the plaintext must still be the whole object's.
TEST(DecryptGrowing, FollowsADownloadThatStartsOver)
{
    const fs::path folder = test::freshFolder();
    const Sealed sealed;
    Download download(folder / "obj", sealed.object);
    int calls = 0;
    RelayCrypto::decryptGrowing(
        folder / "obj", download.size(),
        [&](std::int64_t) {
            if (download.cutBack())
                return download.catchUp();
            const std::int64_t reached = download.step();
            if (++calls == 12)
                download.startOver(); // after it was told `reached`, which is no longer all there
            return reached;
        },
        folder / "plain", sealed.key, 2);
    EXPECT_GT(calls, 12);
    EXPECT_EQ(readFile(folder / "plain"), sealed.plain);
}

TEST(DecryptGrowing, FaultsAndGivingUpLeaveNoPlaintext)
{
    const fs::path folder = test::freshFolder();
    const Sealed sealed;
    QByteArray flipped = sealed.object;
    flipped[30 * sealedSegment + 3] = char(flipped[30 * sealedSegment + 3] ^ 4);

    struct Row {
        const char* name;
        QByteArray object;
        std::int64_t declared;
        std::int64_t stopAt; // where the download gives up; -1 never
        const char* expected;
    };
    const Row rows[] = {
        {"a bit changed late", flipped, flipped.size(), -1, "tampered"},
        {"the download ends short", sealed.object.left(20 * sealedSegment), sealed.object.size(), -1, "truncated"},
        {"the download gives up", sealed.object, sealed.object.size(), 10 * sealedSegment, "given up"},
    };
    for (const Row& row : rows) {
        Download download(folder / "obj", row.object);
        std::int64_t reached = 0;
        std::string failure = "none";
        try {
            RelayCrypto::decryptGrowing(
                folder / "obj", row.declared,
                [&](std::int64_t) {
                    if (row.stopAt >= 0 && reached >= row.stopAt)
                        throw std::runtime_error("given up");
                    // A download that has ended reports no further; what it has is all there is.
                    return reached = reached < download.size() ? download.step() : reached;
                },
                folder / "plain", sealed.key, 2);
        } catch (const RelayError& error) {
            failure = error.which() == RelayError::Case::tampered ? "tampered" : "truncated";
        } catch (const std::runtime_error& error) {
            failure = error.what();
        }
        EXPECT_EQ(failure, row.expected) << row.name;
        EXPECT_FALSE(fs::exists(folder / "plain")) << row.name;
    }
}

// On threads as the receiver uses it: reported from here, opened there, finished as a task.
TEST(ObjectOpening, OpensWhileTheDownloadRuns)
{
    const fs::path folder = test::freshFolder();
    const Sealed sealed;
    Download download(folder / "obj", sealed.object);
    ObjectOpening opening(folder / "obj", download.size(), folder / "plain", sealed.key, 2);
    for (std::int64_t reached = 0; reached < download.size();)
        opening.reached(reached = download.step());
    test::run(opening.finish());
    EXPECT_EQ(readFile(folder / "plain"), sealed.plain);
}

// An object too short to hold a tag is the sender's fault, told as such even before the download has
// made its file: never as a file of this device that cannot be opened.
TEST(ObjectOpening, AnObjectShorterThanATagIsTruncatedBeforeItsFileIsThere)
{
    const fs::path folder = test::freshFolder();
    for (const std::int64_t size : {0, 15}) {
        ObjectOpening opening(folder / "not-yet", size, folder / "plain", ShareKey::random(), 1);
        try {
            test::run(opening.finish());
            ADD_FAILURE() << size << ": opened";
        } catch (const RelayError& error) {
            EXPECT_EQ(error.which(), RelayError::Case::truncated) << size;
        }
        EXPECT_FALSE(fs::exists(folder / "plain")) << size;
    }
}

TEST(ObjectOpening, GoneBeforeTheEndLeavesNoPlaintext)
{
    const fs::path folder = test::freshFolder();
    const Sealed sealed;
    Download download(folder / "obj", sealed.object);
    {
        ObjectOpening opening(folder / "obj", download.size(), folder / "plain", sealed.key, 2);
        for (int i = 0; i < 20; ++i)
            opening.reached(download.step());
        EXPECT_TRUE(test::waitFor([&] { return fs::exists(folder / "plain"); }));
    }
    EXPECT_TRUE(test::waitFor([&] { return !fs::exists(folder / "plain"); }));
}

} // namespace
} // namespace plivok
