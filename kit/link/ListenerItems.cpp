/*
 * Receives the body of a file item into its own folder under staging, either as one plain run of
 * bytes (receiveBody) or as tagged frames that also carry the moment of release (receiveHeld).
 * Both write through StagedFolder, whose destructor deletes the folder unless keep() succeeded, so
 * an exception or a destroyed coroutine leaves no partial file. They share the session's one read
 * buffer and its progress tracker. The path they return belongs to the caller, who must then empty
 * or delete the folder.
 */
#include "kit/link/HeldWire.h"
#include "kit/link/ListenerCore.h"
#include "kit/link/PlivError.h"
#include "kit/link/Wire.h"

#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace plivok {

namespace {

// A body's own folder inside staging, gone again unless the body arrived whole.
class StagedFolder {
public:
    explicit StagedFolder(const std::filesystem::path& staging)
        : folder_(staging / QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString())
    {
        std::filesystem::create_directories(folder_);
    }
    ~StagedFolder()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!kept_) {
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
        }
    }
    StagedFolder(const StagedFolder&) = delete;
    StagedFolder& operator=(const StagedFolder&) = delete;

    // The name is already safe; creating it exclusively also refuses anything already there.
    void create(const QString& name)
    {
        file_ = folder_ / name.toStdString();
        fd_ = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0)
            throw WireError(WireError::Case::truncated);
    }

    void write(const char* bytes, std::size_t size)
    {
        // write() may take fewer bytes than asked: of 100 bytes with 60 taken, the next turn
        // writes the last 40. EINTR means nothing was written, so the same range is tried again.
        while (size > 0) {
            const auto written = ::write(fd_, bytes, size);
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                throw std::system_error(errno, std::generic_category(), "write");
            }
            bytes += written;
            size -= std::size_t(written);
        }
    }

    std::filesystem::path keep()
    {
        // fd_ is emptied before close(), so the destructor cannot close the same number twice.
        // kept_ is set only after close() succeeds, because a late write error can surface there,
        // and then the folder is still removed.
        const int fd = std::exchange(fd_, -1);
        if (::close(fd) != 0)
            throw std::system_error(errno, std::generic_category(), "close");
        kept_ = true;
        return file_;
    }

private:
    std::filesystem::path folder_;
    std::filesystem::path file_;
    int fd_ = -1;
    bool kept_ = false;
};

} // namespace

Task<std::optional<QByteArray>> ListenerCore::receiveGuarded(LinkStream& stream, qsizetype count, bool endAllowed,
                                                             Duration limit)
{
    // The timer is local to this call, so it covers this one wait; the next call starts with a
    // fresh limit.
    Timer stall = clock_.after(limit, [&stream] { stream.cancel(); });
    co_return co_await stream.receive(count, endAllowed);
}

Task<std::filesystem::path> ListenerCore::receiveBody(LinkStream& stream, Session& state, ItemHeader header)
{
    StagedFolder staged{setup_.staging};
    staged.create(header.name);
    if (!state.buffer)
        state.buffer = std::make_unique<char[]>(std::size_t(PlivListener::largestRead));
    std::uint64_t remaining = header.size;
    while (remaining > 0) {
        const auto want = std::size_t(std::min<std::uint64_t>(remaining, PlivListener::largestRead));
        std::size_t filled = 0;
        {
            // The inner scope ends the timer before the disk write, so slow storage is not counted
            // as a stalled phone.
            Timer stall = clock_.after(setup_.stallTimeout, [&stream] { stream.cancel(); });
            filled = std::size_t(co_await stream.receiveInto(std::span<char>(state.buffer.get(), want)));
        }
        // A read gives one TLS record of at most 16 KiB; the records already here join it, so the disk
        // gets large blocks, while what has arrived never waits in memory for more.
        while (filled > 0 && filled < want) {
            const auto more = stream.receiveNow(std::span<char>(state.buffer.get() + filled, want - filled));
            if (!more || *more == 0)
                break;
            filled += std::size_t(*more);
        }
        if (filled == 0)
            throw WireError(WireError::Case::truncated);
        staged.write(state.buffer.get(), filled);
        if (auto progress = state.tracker.add(std::uint64_t(filled)))
            announce(*progress);
        remaining -= std::uint64_t(filled);
    }
    co_return staged.keep();
}

Task<ListenerCore::Held> ListenerCore::receiveHeld(LinkStream& stream, Session& state, ItemHeader header)
{
    StagedFolder staged{setup_.staging};
    staged.create(header.name);
    if (!state.buffer)
        state.buffer = std::make_unique<char[]>(std::size_t(PlivListener::largestRead));
    std::uint64_t remaining = header.size;
    std::optional<Uptime> releasedAt;
    std::optional<CapsuleTerm> term;

    // Both conditions must be met, in either order: an empty body still waits for its release, and
    // an early release still needs the remaining chunks.
    while (!releasedAt || remaining > 0) {
        // While bytes are due, silence is a stall; once all have arrived, only the release is
        // awaited and holdTimeout applies.
        const auto wait = remaining > 0 ? setup_.stallTimeout : setup_.holdTimeout;
        const auto tag = co_await receiveGuarded(stream, 1, true, wait);
        if (!tag)
            throw WireError(WireError::Case::truncated);
        switch ((*tag)[0]) {
        case HeldWire::chunkTag: {
            auto length =
                HeldWire::readChunkLength(*co_await receiveGuarded(stream, 4, false, setup_.stallTimeout), remaining);
            const qsizetype chunk = length;
            while (length > 0) {
                qsizetype got = 0;
                {
                    Timer stall = clock_.after(setup_.stallTimeout, [&stream] { stream.cancel(); });
                    got = co_await stream.receiveInto(std::span<char>(state.buffer.get(), std::size_t(length)));
                }
                if (got == 0)
                    throw WireError(WireError::Case::truncated);
                staged.write(state.buffer.get(), std::size_t(got));
                length -= got;
            }
            // Progress stays silent until a plain release; a body released by a term is not
            // announced from here.
            if (releasedAt && !term)
                if (auto progress = state.tracker.add(std::uint64_t(chunk)))
                    announce(*progress);
            remaining -= std::uint64_t(chunk);
            break;
        }
        case HeldWire::releaseTag: {
            if (releasedAt)
                throw WireError(WireError::Case::malformedMessage);
            releasedAt = clock_.uptime();
            auto progress = state.tracker.begin(header);
            // Bytes that came before the release are counted in one step: with a size of 100 and
            // 40 remaining, 60 are added at once, and later chunks add the other 40.
            if (const auto arrived = header.size - remaining; arrived > 0)
                if (auto counted = state.tracker.add(arrived))
                    progress = *counted;
            announce(progress);
            break;
        }
        case HeldWire::termTag: {
            // A release and a term exclude each other and neither may repeat; releasedAt is set by
            // both, so one test covers all these cases.
            if (releasedAt)
                throw WireError(WireError::Case::malformedMessage);
            const auto length =
                HeldWire::readTermLength(*co_await receiveGuarded(stream, 4, false, setup_.stallTimeout));
            const auto json = co_await receiveGuarded(stream, length, false, setup_.stallTimeout);
            term = Json::decode<CapsuleTerm>(*json);
            releasedAt = clock_.uptime();
            break;
        }
        default:
            throw WireError(WireError::Case::malformedMessage);
        }
    }
    co_return Held{staged.keep(), *releasedAt, std::move(term)};
}

} // namespace plivok
