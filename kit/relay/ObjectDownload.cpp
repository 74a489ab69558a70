#include "kit/relay/BoxClient.h"
#include "kit/relay/RelayRequest.h"
#include "kit/relay/RemoveUnlessKept.h"
#include "platform/HttpError.h"

#include <cerrno>
#include <memory>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace plivok {

namespace {

namespace fs = std::filesystem;
using Case = RelayAPIError::Case;

// The most of a refusal's body that is read for its error code.
constexpr qsizetype errorBodyLimit = 4096;

/// Passes on only counts above every count before, across all attempts of one download.
class HighWater {
public:
    explicit HighWater(BoxClient::Progress progress) : progress_(std::move(progress)) {}
    void report(std::int64_t bytes)
    {
        if (!progress_ || bytes <= high_)
            return;
        high_ = bytes;
        progress_(bytes);
    }

private:
    BoxClient::Progress progress_;
    std::int64_t high_ = 0;
};

/// The object's bytes of one attempt, written to the file as they come.
class ObjectSink final : public HttpSink {
public:
    ObjectSink(fs::path file, std::int64_t expected, std::int64_t offset, HighWater& high)
        : file_(std::move(file)), expected_(expected), offset_(offset), written_(offset), high_(high)
    {
    }
    ~ObjectSink() override { closeFile(); }

    void begin(const HttpHead& head) override
    {
        const std::optional<std::int64_t> start = startOf(head);
        if (!start)
            throw RelayAPIError(Case::invalidResponse);
        if (const auto length = head.header("Content-Length")) {
            bool ok = false;
            const qlonglong announced = length->trimmed().toLongLong(&ok);
            if (!ok || announced != expected_ - *start)
                throw RelayAPIError(Case::invalidResponse);
        }
        closeFile();
        const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (*start == 0 ? O_TRUNC : 0);
        fd_ = ::open(file_.c_str(), flags, 0600);
        if (fd_ < 0)
            fail("open");
        if (::ftruncate(fd_, off_t(*start)) != 0 || ::lseek(fd_, off_t(*start), SEEK_SET) < 0)
            fail("truncate");
        written_ = *start;
    }

    void write(std::span<const char> bytes) override
    {
        if (std::int64_t(bytes.size()) > expected_ - written_)
            throw RelayAPIError(Case::invalidResponse);
        const char* at = bytes.data();
        std::size_t left = bytes.size();
        while (left > 0) {
            const ssize_t n = ::write(fd_, at, left);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                fail("write");
            }
            at += n;
            left -= std::size_t(n);
        }
        written_ += std::int64_t(bytes.size());
        high_.report(written_);
    }

    [[nodiscard]] std::int64_t written() const { return written_; }
    void closeFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    std::optional<std::int64_t> startOf(const HttpHead& head) const
    {
        if (head.status != 206)
            return 0;
        if (offset_ < 1)
            return std::nullopt;
        const QByteArray wanted = "bytes " + RelayRequest::decimal(offset_) + "-" + RelayRequest::decimal(expected_ - 1)
                                  + "/" + RelayRequest::decimal(expected_);
        if (head.header("Content-Range") != wanted)
            return std::nullopt;
        return offset_;
    }

    [[noreturn]] void fail(const char* what) const
    {
        throw fs::filesystem_error(what, file_, std::error_code(errno, std::generic_category()));
    }

    fs::path file_;
    std::int64_t expected_;
    std::int64_t offset_;
    std::int64_t written_;
    HighWater& high_;
    int fd_ = -1;
};

bool retryable(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpError& failure) {
        return failure.networkDown();
    } catch (const RelayAPIError& refusal) {
        return refusal.which() == Case::server
               && (refusal.httpStatus() == 502 || refusal.httpStatus() == 503 || refusal.httpStatus() == 504);
    } catch (...) {
        return false;
    }
}

bool holds(const fs::path& file, std::int64_t size)
{
    std::error_code error;
    const auto found = fs::file_size(file, error);
    return !error && std::int64_t(found) == size;
}

} // namespace

Task<void> BoxClient::downloadObject(QString share, std::int64_t object, std::int64_t expected, fs::path to,
                                     Progress progress)
{
    if (expected < 0)
        throw RelayAPIError(Case::invalidResponse);
    const HttpRequest base = request("GET", u"/api/object",
                                     {RelayRequest::header("X-Pliv-Share", share),
                                      {"X-Pliv-Object", RelayRequest::decimal(object)},
                                      {"Accept-Encoding", "identity"}});
    {
        std::error_code ignored;
        fs::remove(to, ignored);
    }
    RemoveUnlessKept guard(to);
    HighWater high(std::move(progress));

    std::int64_t mark = 0;
    std::size_t next = 0;
    std::int64_t offset = 0;
    for (;;) {
        HttpRequest attempt = base;
        if (offset > 0)
            attempt.headers.emplace_back("Range", "bytes=" + RelayRequest::decimal(offset) + "-");
        // A refusal is known by its status and the start of its body; a long one is no reason to stop.
        attempt.replyLimit = errorBodyLimit;
        attempt.cutReply = true;
        auto sink = std::make_shared<ObjectSink>(to, expected, offset, high);
        attempt.sink = sink;

        std::exception_ptr failure;
        try {
            const HttpResponse response = co_await http_.send(std::move(attempt));
            sink->closeFile();
            if (!RelayRequest::succeeded(response.status))
                throw mapStatus(response.status, response.body);
            if (sink->written() != expected)
                throw RelayAPIError(Case::invalidResponse);
            guard.keep();
            co_return;
        } catch (const HttpError& error) {
            if (error.code() == HttpError::Code::badResponse || error.code() == HttpError::Code::tooLarge)
                throw RelayAPIError(Case::invalidResponse);
            failure = std::current_exception();
        } catch (...) {
            failure = std::current_exception();
        }
        sink->closeFile();
        if (!retryable(failure))
            std::rethrow_exception(failure);

        const std::int64_t w = sink->written();
        // A lost connection after the last byte still leaves the whole object. Only a file that is
        // really there counts: with nothing expected, no reply at all must not pass as success.
        if (w == expected && holds(to, expected)) {
            guard.keep();
            co_return;
        }
        std::size_t pause = 0;
        if (w <= mark) {
            if (next == resumePauses.size())
                std::rethrow_exception(failure);
            pause = next;
        }
        co_await clock_.sleep(resumePauses[pause]);
        next = pause + 1;
        mark = w;
        offset = w;
    }
}

} // namespace plivok
