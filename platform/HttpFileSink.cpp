/*
 * Writes a reply body straight to a file descriptor that the sink owns from begin until the next
 * begin or its destruction. Begin must come before write, because it opens the descriptor.
 */
#include "platform/HttpFileSink.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace plivok {

namespace {

HttpError fileError(const char* what)
{
    return HttpError(HttpError::Code::file,
                     QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno))));
}

} // namespace

HttpFileSink::HttpFileSink(std::filesystem::path path) : path_(std::move(path)) {}

HttpFileSink::~HttpFileSink()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void HttpFileSink::begin(const HttpHead&)
{
    // A second begin starts over: the old descriptor is closed, the count returns to zero and
    // O_TRUNC drops the earlier bytes.
    if (fd_ >= 0)
        ::close(fd_);
    written_ = 0;
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd_ < 0)
        throw fileError("cannot create the reply file");
}

void HttpFileSink::write(std::span<const char> bytes)
{
    // One call may take only part of the span: if 3000 of 8192 bytes go out, the loop goes on with
    // the remaining 5192.
    while (!bytes.empty()) {
        const auto n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw fileError("cannot write the reply file");
        bytes = bytes.subspan(std::size_t(n));
        written_ += n;
    }
}

} // namespace plivok
