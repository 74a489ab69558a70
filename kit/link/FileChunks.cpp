/*
 * Reads a file in sequential pieces on another thread, after checking once that it still has the
 * announced length. Every read moves the position of the one shared descriptor, so await each read
 * before starting the next.
 */
#include "kit/link/FileChunks.h"

#include "base/Await.h"
#include "base/ReadableFile.h"
#include "kit/link/PlivError.h"

#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace plivok {

Task<FileChunks> FileChunks::open(std::filesystem::path path, std::uint64_t size)
{
    auto file = co_await offThread([path = std::move(path), size] {
        auto opened = std::make_shared<ReadableFile>(ReadableFile::open(path));
        // A file that grew is sent as it was announced; one that shrank can no longer be.
        if (std::uint64_t(opened->status().st_size) < size)
            throw PlivError(PlivError::Case::sourceChanged);
        return opened;
    });
    co_return FileChunks{std::move(file)};
}

Task<QByteArray> FileChunks::read(qsizetype maximum)
{
    // The lambda holds its own reference to the file, so the descriptor stays open even if this
    // object goes while the read runs.
    co_return co_await offThread([file = file_, maximum] {
        QByteArray bytes(maximum, Qt::Uninitialized);
        for (;;) {
            const auto got = ::read(file->descriptor(), bytes.data(), std::size_t(maximum));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw std::system_error(errno, std::generic_category(), "read");
            // A read may give less than asked: 100 bytes for a maximum of 4096 leaves a 100-byte
            // array, and 0 leaves the empty one that marks the end.
            bytes.truncate(got);
            return bytes;
        }
    });
}

} // namespace plivok
