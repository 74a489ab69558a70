/*
 * Checks that ParcelSender refuses a source that changes under it or is not a regular file, and
 * leaves no trace of the attempt. Desk joins a real sender to a fake relay, a queue and an outbox
 * folder, and supplies a cleaner that can disturb the source in mid-copy. Each test sends through
 * Desk, looks at the exception, and then at the relay's requests, the queue and the outbox.
 */
#include "kit/parcels/ParcelSender.h"

#include "base/ReadableFile.h"
#include "kit/media/SanitizedFile.h"
#include "tests/kit/parcels/FakeRelay.h"
#include "tests/kit/parcels/OneBox.h"
#include "tests/support/FileChanges.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QFile>

#include <gtest/gtest.h>

namespace plivok {
namespace {

namespace fs = std::filesystem;

/// A sender to one device over a fake relay, whose cleaner copies each file into its folder and does
/// `duringClean` to the file halfway through the copy.
struct Desk : test::OneBox {
    std::function<void(const fs::path&)> duringClean = [](const fs::path&) {};
    int cleaned = 0;
    // The sender's callbacks hold this, so a Desk must stay where it was built. What they use
    // comes from the base class or is declared above the sender, and so exists before it.
    ParcelSender sender{DeviceIdentity{X25519::PrivateKey::generate()},
                        queue,
                        root / "outbox",
                        [this](const UrlText& at) { return std::make_shared<BoxClient>(at, relay, clock); },
                        [this](ShareSource source, fs::path folder) -> Task<SanitizedFile> {
                            // Counted before the copy starts, so a cleaning that fails halfway is
                            // counted too.
                            ++cleaned;
                            const fs::path copy = folder / source.url.filename();
                            // The hook is looked up at the time of the copy, which lets a test set
                            // duringClean after the Desk is built.
                            test::copyChangingHalfway(source.url, copy, duringClean);
                            co_return SanitizedFile{copy, source.name, QStringLiteral("text/plain"), source.kind,
                                                    SanitizeRoute::untouched};
                        },
                        [this] { return clock.now(); }};

    ShareSource file(const char* name, qsizetype size = 100'000)
    {
        const fs::path path = root / name;
        // The file closes when this function returns, so all its bytes are on disk before a send
        // can open it.
        QFile out{QString::fromStdString(path.string())};
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(size, 'a'));
        return {path, QString::fromUtf8(name), ItemKind::file};
    }
    Task<SentParcel> send(std::vector<ShareSource> sources, bool clean)
    {
        return sender.send(std::move(sources), macCard, "t", clean, std::nullopt, std::nullopt, std::nullopt, {});
    }
    [[nodiscard]] bool leftNothing() const
    {
        // A refused send must make no parcel on the relay, start no run and leave no copy behind.
        // The outbox folder itself has to exist, because is_empty throws on a missing path.
        return relay.count("POST", "/api/parcel") == 0 && queue.runs.empty() && fs::is_empty(root / "outbox");
    }
};

TEST(ParcelSender, AFileThatChangesWhileItIsCleanedIsNeverSentCutOrMixed)
{
    for (const auto& change : test::fileChanges()) {
        // A new Desk for each change keeps the requests, runs and copies of one case out of the
        // checks of the next.
        Desk desk;
        const ShareSource owners = desk.file("a.txt");
        desk.duringClean = change.apply;
        try {
            (void)test::run(desk.send({owners}, true));
            ADD_FAILURE() << "a file that " << change.what << " while it was cleaned was sent";
        } catch (const ParcelSenderError& error) {
            EXPECT_EQ(error.which(), ParcelSenderError::Case::changed) << change.what;
        }
        EXPECT_TRUE(desk.leftNothing()) << change.what;
        EXPECT_TRUE(fs::exists(owners.url)) << "the owner's file is never removed";
    }
    // The same send with the hook left idle must pass; without this, a cleaner that failed on
    // everything would satisfy the loop above.
    Desk steady;
    const SentParcel sent = test::run(steady.send({steady.file("a.txt")}, true));
    EXPECT_EQ(sent.itemCount, 1) << "a file left alone while it is cleaned goes";
}

TEST(ParcelSender, WhatIsNotAFileIsRefusedAsSuchBeforeAnythingReadsIt)
{
    for (const bool clean : {false, true}) {
        Desk desk;
        for (const auto& [what, path] : test::notFiles(desk.root)) {
            const std::string name = std::string(what) + (clean ? ", cleaned" : "");
            // Handlers are tried in order, so the expected error stands first, and any other
            // exception is reported by name without stopping the remaining cases.
            try {
                (void)test::run(desk.send({desk.file("a.txt"), {path, QStringLiteral("x"), ItemKind::file}}, clean));
                ADD_FAILURE() << name << " was sent";
            } catch (const NotAFileError&) {
            } catch (const std::exception& error) {
                ADD_FAILURE() << name << " failed as " << error.what();
            }
            EXPECT_TRUE(desk.leftNothing()) << name;
            // The good file comes first in the list, so with cleaning on it is cleaned once before
            // the bad source is refused. The Desk is shared by the inner loop, hence the reset
            // below.
            EXPECT_EQ(desk.cleaned, clean ? 1 : 0) << name << ": only the plain file was cleaned";
            desk.cleaned = 0;
        }
    }
}

} // namespace
} // namespace plivok
