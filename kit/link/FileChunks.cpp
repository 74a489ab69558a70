#include "kit/link/FileChunks.h"

#include "base/Await.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace plivok {

struct FileChunks::Descriptor {
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor() { ::close(fd); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
};

Task<FileChunks> FileChunks::open(std::filesystem::path path)
{
    auto file = co_await offThread([path = std::move(path)] {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw std::system_error(errno, std::generic_category(), path.string());
        return std::make_shared<Descriptor>(fd);
    });
    co_return FileChunks{std::move(file)};
}

Task<QByteArray> FileChunks::read(qsizetype maximum)
{
    co_return co_await offThread([file = file_, maximum] {
        QByteArray bytes(maximum, Qt::Uninitialized);
        for (;;) {
            const auto got = ::read(file->fd, bytes.data(), std::size_t(maximum));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw std::system_error(errno, std::generic_category(), "read");
            bytes.truncate(got);
            return bytes;
        }
    });
}

} // namespace plivok
