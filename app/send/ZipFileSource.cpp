/*
 * Feeds one file to libzip through a callback that answers its commands. A Reading holds the
 * file's path, stamp, descriptor and last error between the commands; libzip opens, reads and
 * closes it while the archive is written, then frees it.
 */
#include "app/send/ZipFileSource.h"

#include "base/ReadableFile.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace plivok {

namespace fs = std::filesystem;

namespace {

struct Reading {
    fs::path file;
    FileStamp stamp;
    int fd = -1;
    std::int64_t read = 0;
    int error = ZIP_ER_OK;
    int systemError = 0;

    // Keeps the codes for a later ZIP_SOURCE_ERROR and gives the -1 that tells libzip to ask for
    // them.
    zip_int64_t fail(int code, int system = 0)
    {
        error = code;
        systemError = system;
        return -1;
    }

    zip_int64_t open()
    {
        read = 0;
        try {
            ReadableFile opened = ReadableFile::open(file);
            const struct stat& info = opened.status();
            // The path may lead to another file by now; device and inode are compared on the
            // opened descriptor, so no swap can slip in between.
            if (std::uint64_t(info.st_dev) != stamp.device || std::uint64_t(info.st_ino) != stamp.inode)
                return fail(ZIP_ER_CHANGED);
            // From here on the descriptor belongs to this struct, and close() ends it.
            fd = opened.release();
            return 0;
        } catch (const NotAFileError&) {
            return fail(ZIP_ER_CHANGED);
        } catch (const fs::filesystem_error& error) {
            return fail(ZIP_ER_OPEN, error.code().value());
        }
    }

    zip_int64_t readInto(void* into, zip_uint64_t length)
    {
        for (;;) {
            const ssize_t n = ::read(fd, into, length);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return fail(ZIP_ER_READ, errno);
            read += n;
            // With a stamped size of 100, reads of 60, 40 and 0 pass. An end at 90 fails on the
            // empty read, and a 101st byte fails as soon as it is read.
            if (read > stamp.size || (n == 0 && read != stamp.size))
                return fail(ZIP_ER_CHANGED);
            return n;
        }
    }

    void close()
    {
        if (fd >= 0)
            ::close(fd); // only read from: its close loses nothing
        // Reset so that the free command after a close does not close the number again.
        fd = -1;
    }
};

zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* reading = static_cast<Reading*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        return reading->open();
    case ZIP_SOURCE_READ:
        return reading->readInto(data, length);
    case ZIP_SOURCE_CLOSE:
        reading->close();
        return 0;
    case ZIP_SOURCE_STAT: {
        if (length < sizeof(zip_stat_t))
            return reading->fail(ZIP_ER_INVAL);
        auto* stat = static_cast<zip_stat_t*>(data);
        std::memset(stat, 0, sizeof *stat);
        stat->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        stat->size = zip_uint64_t(reading->stamp.size);
        // The stamp counts nanoseconds, and libzip wants whole seconds.
        stat->mtime = time_t(reading->stamp.modified / 1'000'000'000);
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: {
        if (length < 2 * sizeof(int))
            return -1;
        // libzip expects its own code first, then the system's errno.
        const int codes[2] = {reading->error, reading->systemError};
        std::memcpy(data, codes, sizeof codes);
        return sizeof codes;
    }
    case ZIP_SOURCE_FREE:
        reading->close();
        delete reading;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_READABLE;
    default:
        return reading->fail(ZIP_ER_OPNOTSUPP);
    }
}

} // namespace

zip_source_t* ZipFileSource::make(const ZipLibrary& zip, zip_t* archive, const fs::path& file, const FileStamp& stamp)
{
    auto* reading = new Reading{file, stamp};
    zip_source_t* source = zip.source_function(archive, callback, reading);
    // libzip sends no free command for a source it did not make, so the state is deleted here;
    // otherwise the callback owns it.
    if (!source)
        delete reading;
    return source;
}

} // namespace plivok
