#include "kit/relay/BoxClient.h"
#include "kit/relay/ObjectWriter.h"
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

/// The object's bytes of one attempt, handed to a writer as they come. The file is opened and cut to
/// where the reply starts before any byte of it is taken, so a stopped download never finds it made
/// again afterwards.
class ObjectSink final : public HttpSink {
public:
    ObjectSink(fs::path file, std::int64_t expected, std::int64_t offset, std::shared_ptr<HighWater> high)
        : file_(std::move(file)), expected_(expected), offset_(offset), received_(offset), high_(std::move(high))
    {
    }

    void begin(const HttpHead& head) override
    {
        if (writer_)
            throw RelayAPIError(Case::invalidResponse); // one reply has one head
        const std::optional<std::int64_t> start = startOf(head);
        if (!start)
            throw RelayAPIError(Case::invalidResponse);
        if (const auto length = head.header("Content-Length")) {
            bool ok = false;
            const qlonglong announced = length->trimmed().toLongLong(&ok);
            if (!ok || announced != expected_ - *start)
                throw RelayAPIError(Case::invalidResponse);
        }
        const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (*start == 0 ? O_TRUNC : 0);
        const int fd = ::open(file_.c_str(), flags, 0600);
        if (fd < 0)
            fail("open");
        if (::ftruncate(fd, off_t(*start)) != 0 || ::lseek(fd, off_t(*start), SEEK_SET) < 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            fail("truncate");
        }
        received_ = *start;
        writer_ = std::make_unique<ObjectWriter>(fd, *start, [high = high_](std::int64_t end) { high->report(end); });
    }

    bool ready(const std::function<void()>& resume) override { return !writer_ || writer_->ready(resume); }

    void write(std::span<const char> bytes) override
    {
        if (std::int64_t(bytes.size()) > expected_ - received_)
            throw RelayAPIError(Case::invalidResponse);
        writer_->add(bytes);
        received_ += std::int64_t(bytes.size());
    }

    /// Once everything taken is on disk and the file is closed. Throws the disk's failure.
    Task<void> finish()
    {
        if (writer_)
            co_await writer_->finish();
    }
    /// Where the file ends once `finish` is done.
    [[nodiscard]] std::int64_t written() const { return writer_ ? writer_->end() : offset_; }
    void stop()
    {
        if (writer_)
            writer_->stop();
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
    std::int64_t received_;
    std::shared_ptr<HighWater> high_;
    std::unique_ptr<ObjectWriter> writer_;
};

/// However an attempt ends, nothing it took is written after it.
struct StopWriting {
    std::shared_ptr<ObjectSink> sink;
    ~StopWriting() { sink->stop(); }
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
    const auto high = std::make_shared<HighWater>(std::move(progress));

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
        const StopWriting stopping{sink};
        attempt.sink = sink;

        std::exception_ptr failure;
        try {
            const HttpResponse response = co_await http_.send(std::move(attempt));
            co_await sink->finish();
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
        // Where the file ends is known once the bytes already taken are on disk; a disk that failed
        // meanwhile is the reason to give, and never one to try again.
        try {
            co_await sink->finish();
        } catch (...) {
            failure = std::current_exception();
        }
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
