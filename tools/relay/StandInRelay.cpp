/*
 * Runs the loopback HTTPS server and serves the upload and download of objects. The constructor
 * registers the handlers, start() binds and launches the listening thread, and stop() ends and
 * joins it. Handlers run on pool threads and share the records under lock_; account(), box(),
 * share() and mayWrite() take no lock, so the caller holds it during the call and while it uses a
 * returned pointer. Object bytes move outside the lock, and a part's writing flag keeps other
 * requests off its file meanwhile.
 */
#include "tools/relay/StandInRelay.h"

#include "base/ConstantTime.h"
#include "tools/relay/RelayReplies.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

namespace plivok {

using namespace relayreplies;

namespace {

// A given seed yields the same key in each run, so a client can be set up with a known public key;
// a generated one lasts only as long as this relay.
Ed25519::PrivateKey nameKeyOf(const std::optional<std::vector<std::uint8_t>>& seed)
{
    if (!seed)
        return Ed25519::PrivateKey::generate();
    return Ed25519::PrivateKey::fromSeed(
        QByteArrayView(reinterpret_cast<const char*>(seed->data()), qsizetype(seed->size())));
}

bool sameSecret(const std::string& a, const std::string& b)
{
    return ConstantTime::equal(QByteArrayView(a.data(), qsizetype(a.size())),
                               QByteArrayView(b.data(), qsizetype(b.size())));
}

/// A file descriptor closed when it goes.
struct File {
    // -1 means no file, so the result of a failed open() can be stored here as it is and nothing
    // is closed.
    int fd = -1;
    ~File()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// The most one call of the download provider reads from the disk.
constexpr std::size_t piece = std::size_t{64} * 1024;
// How much of an upload is gathered in memory before it is written out.
constexpr std::size_t writeSize = std::size_t{1024} * 1024;
constexpr std::int64_t wholeBodyLimit = std::int64_t(1) << 20;

} // namespace

// options_ is declared before nameKey_ and so is initialised first; the seed is read from the
// member, as the parameter has been moved from by then.
StandInRelay::StandInRelay(Options options) : options_(std::move(options)), nameKey_(nameKeyOf(options_.nameSeed))
{
    std::filesystem::create_directories(options_.data / "objects");
    server_ = std::make_unique<httplib::SSLServer>(options_.certificate.c_str(), options_.key.c_str());
    if (!server_->is_valid())
        throw std::runtime_error("stand-in relay: the certificate or key cannot be used");
    // Held listings each keep a thread; a kept-alive connection would hold up stop() for seconds.
    server_->new_task_queue = [] { return new httplib::ThreadPool(64); };
    server_->set_keep_alive_max_count(1);
    // The server's one limit also bounds streamed bodies, so it is an object's; bodies read whole are
    // JSON and are held to a megabyte before anything of them is read.
    server_->set_payload_max_length(std::size_t(options_.objectLimit));
    // Runs before routing and before a body is read. Handled ends the request with the refusal
    // already set; Unhandled lets it go on to its route.
    server_->set_pre_routing_handler([this](const Request& request, Response& response) {
        if (!(request.method == "PUT" && request.path == "/api/object")) {
            const auto length = header(request, "Content-Length");
            const auto declared = number(length);
            // A chunked body declares no length to check, so it is refused like one that is too
            // long. A Content-Length of 1048576 passes, 1048577 or one that is not plain digits
            // gets 413, and a request without either header goes on.
            if (request.has_header("Transfer-Encoding") || (length && (!declared || *declared > wholeBodyLimit))) {
                refuse(response, 413, "too_large");
                return httplib::Server::HandlerResponse::Handled;
            }
        }
        // Asked after the size check, so a request refused for its size does not use up an armed
        // failure.
        const auto status = faults_.refusal(request.path);
        if (!status)
            return httplib::Server::HandlerResponse::Unhandled;
        refuse(response, *status, "injected");
        return httplib::Server::HandlerResponse::Handled;
    });
    routes();
    names();
    objects();
}

StandInRelay::~StandInRelay()
{
    stop();
}

int StandInRelay::start()
{
    // A failed bind to a fixed port becomes -1, so both ways of binding report failure through the
    // one check below.
    port_ = options_.port == 0 ? server_->bind_to_any_port("127.0.0.1")
                               : (server_->bind_to_port("127.0.0.1", options_.port) ? options_.port : -1);
    if (port_ <= 0)
        throw std::runtime_error("stand-in relay: no loopback port");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Returning only once the server runs lets the caller connect, or call stop(), right away.
    while (!server_->is_running())
        std::this_thread::yield();
    return port_;
}

void StandInRelay::stop()
{
    {
        // The flag changes under lock_ so that a thread about to wait on arrived_ cannot check it
        // too early and then miss the wake-up. The block ends before the join, because handlers
        // need the lock to finish.
        const std::lock_guard hold(lock_);
        stopping_ = true;
    }
    arrived_.notify_all();
    if (server_)
        server_->stop();
    // After an earlier stop(), or when start() was never called, there is no thread to join; the
    // destructor relies on this.
    if (thread_.joinable())
        thread_.join();
}

std::string StandInRelay::url() const
{
    return "https://127.0.0.1:" + std::to_string(port_);
}

std::string StandInRelay::nameKey() const
{
    const auto key = nameKey_.publicKey();
    return Base64Url::encode(std::span<const std::uint8_t>(key)).toStdString();
}

std::string StandInRelay::addAccount()
{
    const std::lock_guard hold(lock_);
    return newToken();
}

// Files the claim unanswered and without an approval. An unknown share throws instead of returning
// an empty id.
std::string StandInRelay::addClaim(const std::string& share, const std::string& pub, const std::string& browser,
                                   const std::string& os, const std::optional<std::string>& salt)
{
    const std::string id = randomId(16);
    {
        const std::lock_guard hold(lock_);
        const auto found = shares_.find(share);
        if (found == shares_.end())
            throw std::invalid_argument("no such share");
        found->second.claims.push_back({id, pub, browser, os, salt, now(), false, std::nullopt});
    }
    // Sent after the lock is released, so a woken thread does not have to wait for it again.
    arrived_.notify_all();
    return id;
}

void StandInRelay::expireShare(const std::string& share)
{
    const std::lock_guard hold(lock_);
    const auto found = shares_.find(share);
    // expired() counts the second of expiresAt itself as over, so one second back is expired at
    // once: at 1000.7 this stores 999. An unknown share is left alone.
    if (found != shares_.end())
        found->second.expiresAt = std::int64_t(now()) - 1;
}

void StandInRelay::expireDelivery(const std::string& delivery)
{
    // Copied out so that the lock is released before expireShare(), which takes the same
    // non-recursive mutex and would deadlock.
    std::string share;
    {
        const std::lock_guard hold(lock_);
        const auto found = deliveries_.find(delivery);
        if (found == deliveries_.end())
            return;
        share = found->second.share;
    }
    expireShare(share);
}

// An unknown share or an index outside its parts gives nothing, while a part with no bytes yet
// gives 0. During an upload the number grows with each flush, not with each piece that arrives.
std::optional<std::int64_t> StandInRelay::received(const std::string& share, int object)
{
    const std::lock_guard hold(lock_);
    const auto found = shares_.find(share);
    if (found == shares_.end() || object < 0 || std::size_t(object) >= found->second.parts.size())
        return std::nullopt;
    return found->second.parts[std::size_t(object)].received;
}

// An unknown share, an unknown claim and a claim without an approval all give nothing, so the
// caller cannot tell them apart.
std::optional<std::pair<std::string, std::string>> StandInRelay::claimAnswer(const std::string& share,
                                                                             const std::string& claim)
{
    const std::lock_guard hold(lock_);
    const auto found = shares_.find(share);
    if (found == shares_.end())
        return std::nullopt;
    for (const Claim& known : found->second.claims)
        if (known.id == claim)
            return known.approval;
    return std::nullopt;
}

// Wall-clock seconds since the epoch with their fraction; expiry checks cut it to whole seconds.
double StandInRelay::now()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

bool StandInRelay::expired(const Share& share) const
{
    return share.expiresAt <= std::int64_t(now());
}

std::filesystem::path StandInRelay::objectPath(const std::string& share, int object) const
{
    // Share ids are checked to be base64url before they get here, so they name no other folder.
    return options_.data / "objects" / share / std::to_string(object);
}

// Removes the files only; the record in shares_ is left to the caller. Errors are ignored, and a
// share that never had an upload has no folder to remove.
void StandInRelay::dropShare(const std::string& id)
{
    std::error_code ignored;
    std::filesystem::remove_all(options_.data / "objects" / id, ignored);
}

// Writes to tokens_ without locking, so the caller must hold lock_.
std::string StandInRelay::newToken()
{
    std::string token = randomId(32);
    tokens_[token] = randomId(8);
    return token;
}

// Compares with each known token through sameSecret() instead of a map lookup, whose ordering
// comparison stops at the first differing character. On success the response is untouched and
// token, when given, receives the match.
bool StandInRelay::account(const Request& request, Response& response, std::string* token)
{
    const auto value = header(request, "Authorization");
    if (value && value->starts_with("Bearer ")) {
        const std::string given = value->substr(7);
        for (const auto& [known, device] : tokens_)
            if (sameSecret(known, given)) {
                if (token)
                    *token = known;
                return true;
            }
    }
    refuse(response, 401, "unauthorized");
    return false;
}

// Missing headers and a wrong key answer 401, an unknown box 404. The pointer leads into boxes_,
// so it may be used only while lock_ is held.
const StandInRelay::Box* StandInRelay::box(const Request& request, Response& response, std::string* id)
{
    const auto name = header(request, "X-Pliv-Box");
    const auto key = header(request, "X-Pliv-Box-Key");
    if (!name || !key) {
        refuse(response, 401, "unauthorized");
        return nullptr;
    }
    const auto found = boxes_.find(*name);
    if (found == boxes_.end()) {
        refuse(response, 404, "not_found");
        return nullptr;
    }
    if (!sameSecret(found->second.key, *key)) {
        refuse(response, 401, "unauthorized");
        return nullptr;
    }
    if (id)
        *id = *name;
    return &found->second;
}

// A missing header or unknown id answers 404, an expired share 410: its record still exists but is
// no longer handed out. The pointer leads into shares_ and needs lock_ held.
StandInRelay::Share* StandInRelay::share(const Request& request, Response& response, std::string* id)
{
    const auto name = header(request, "X-Pliv-Share");
    const auto found = name ? shares_.find(*name) : shares_.end();
    if (found == shares_.end()) {
        refuse(response, 404, "not_found");
        return nullptr;
    }
    if (expired(found->second)) {
        refuse(response, 410, "gone");
        return nullptr;
    }
    if (id)
        *id = *name;
    return &found->second;
}

bool StandInRelay::mayWrite(const Request& request, Response& response, const Share& share)
{
    // The upload secret of a parcel, or the bearer token of the account that made the share.
    if (const auto upload = header(request, "X-Pliv-Upload"); upload && sameSecret(share.upload, *upload))
        return true;
    // A header of just "Bearer " leaves an empty token, which would equal an empty account, so a
    // share without an account is ruled out first.
    if (const auto value = header(request, "Authorization");
        value && value->starts_with("Bearer ") && !share.account.empty() && sameSecret(share.account, value->substr(7)))
        return true;
    refuse(response, 401, "unauthorized");
    return false;
}

void StandInRelay::objects()
{
    // Works in three steps: check the request and reserve the part under the lock, stream the body
    // to the file without it, then record the outcome under it again. An upload can be resumed,
    // since each request goes on from the offset already received.
    server_->Put("/api/object", [this](const Request& request, Response& response, const httplib::ContentReader& read) {
        // number() takes digits only, so these values are never negative and the casts to unsigned
        // types below keep them intact.
        const auto index = number(header(request, "X-Pliv-Object"));
        const auto size = number(header(request, "X-Pliv-Size"));
        const auto offset = number(header(request, "X-Pliv-Offset"));
        std::string id;
        {
            const std::lock_guard hold(lock_);
            Share* found = share(request, response, &id);
            if (!found || !mayWrite(request, response, *found))
                return;
            if (!index || !size || !offset || *index >= std::int64_t(found->parts.size()) || *offset > *size) {
                refuse(response, 400, "bad_request");
                return;
            }
            if (*size > options_.objectLimit) {
                refuse(response, 413, "too_large");
                return;
            }
            Part& part = found->parts[std::size_t(*index)];
            // The first accepted upload fixes the part's size; later requests must repeat it.
            if (part.size && *part.size != *size) {
                refuse(response, 400, "bad_request");
                return;
            }
            // Only the exact next byte is accepted. With 3000 bytes stored, offset 3000 goes on,
            // while 0 or 4000 gets 409 with received 3000, which tells the sender where to resume.
            if (part.writing || part.received != *offset) {
                reply(response, 409, Reply{{"error", "offset_mismatch"}, {"received", part.received}});
                return;
            }
            part.size = size;
            // From here the part belongs to this request: other uploads and downloads of it get
            // 409 until the flag is cleared after the body.
            part.writing = true;
        }
        const int object = int(*index);
        std::filesystem::create_directories(objectPath(id, object).parent_path());
        File file{::open(objectPath(id, object).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600)};
        // A failed flush can leave bytes in the file that were never counted. Cutting the file
        // back to the offset drops them before new ones are added. If any of these calls fails,
        // fits is false and the request ends with 507.
        bool fits =
            file.fd >= 0 && ::ftruncate(file.fd, *offset) == 0 && ::lseek(file.fd, *offset, SEEK_SET) == *offset;
        // The server library hands the body over a few kilobytes at a time; it goes to the disk in
        // larger writes, and what counts as received is only what has been written.
        std::vector<char> pending;
        pending.reserve(writeSize);
        std::int64_t at = *offset;
        std::int64_t taken = 0;
        const auto flush = [&] {
            // write() may take fewer bytes than it is given, so the loop goes on from where it
            // stopped. After a failure at stays at the last complete flush.
            for (std::size_t done = 0; fits && done < pending.size();) {
                const auto wrote = ::write(file.fd, pending.data() + done, pending.size() - done);
                if (wrote <= 0)
                    fits = false;
                else
                    done += std::size_t(wrote);
            }
            if (fits)
                at += std::int64_t(pending.size());
            pending.clear();
            const std::lock_guard hold(lock_);
            // Looked up again by id, because the lock was free in between and a pointer from the
            // first check may no longer hold.
            if (const auto found = shares_.find(id); found != shares_.end())
                found->second.parts[std::size_t(object)].received = at;
        };
        // Taken only once the request has passed its checks, so a refused upload leaves the fault
        // armed.
        const auto faults = faults_.take(request.path);
        bool cut = false, tooLong = false;
        read([&](const char* data, std::size_t length) {
            if (faults.pause.count() > 0)
                std::this_thread::sleep_for(faults.pause);
            // Keeps the bytes up to the cut and drops the rest. With a cut at 10000, 8192 bytes
            // taken and a piece of 4096, length becomes 1808 and the upload ends there.
            if (faults.cutAfter && taken + std::int64_t(length) >= *faults.cutAfter) {
                length = std::size_t(*faults.cutAfter - taken);
                cut = true;
            }
            // at counts the bytes written and pending those still in memory, so both are needed to
            // tell whether this piece would pass the declared size. Such a piece is dropped whole.
            if (at + std::int64_t(pending.size() + length) > *size) {
                tooLong = true;
                return false;
            }
            pending.insert(pending.end(), data, data + length);
            taken += std::int64_t(length);
            // A pause stands for a slow link, so what came before it is already on the disk.
            if (pending.size() >= writeSize || faults.pause.count() > 0)
                flush();
            return fits && !cut;
        });
        // Writes the remainder that never filled the buffer. It also runs after a cut or a lost
        // link, so the sender can resume after those bytes.
        flush();
        bool complete = false;
        std::int64_t expiresAt = 0;
        {
            const std::lock_guard hold(lock_);
            if (const auto found = shares_.find(id); found != shares_.end()) {
                Part& part = found->second.parts[std::size_t(object)];
                // Cleared whatever the outcome, or the part would answer 409 to every later
                // request. If the share has gone meanwhile, complete stays false.
                part.writing = false;
                part.received = at;
                complete = at == *size;
                expiresAt = found->second.expiresAt;
            }
        }
        if (cut) {
            // Headers go out, then the connection ends inside the body: the sender sees a lost link.
            response.status = 503;
            response.set_chunked_content_provider("application/json",
                                                  [](std::size_t, httplib::DataSink&) { return false; });
            return;
        }
        // A body that ended early falls through to the last case: with size 1000, offset 400 and
        // 300 bytes sent, the answer is 409 with received 700.
        if (tooLong)
            refuse(response, 413, "too_large");
        else if (!fits)
            refuse(response, 507, "quota");
        else if (complete)
            reply(response, 200, Reply{{"expires_at", expiresAt}});
        else
            reply(response, 409, Reply{{"error", "offset_mismatch"}, {"received", at}});
        arrived_.notify_all();
    });

    server_->Get("/api/object", [this](const Request& request, Response& response) {
        const auto index = number(header(request, "X-Pliv-Object"));
        std::string id;
        std::int64_t size = 0;
        {
            const std::lock_guard hold(lock_);
            Share* found = share(request, response, &id);
            if (!found)
                return;
            if (!index || *index >= std::int64_t(found->parts.size())) {
                refuse(response, 404, "not_found");
                return;
            }
            const Part& part = found->parts[std::size_t(*index)];
            // Only a whole part is served: one never uploaded has no size, and one still short or
            // being written is incomplete.
            if (!part.size || part.writing || part.received != *part.size) {
                refuse(response, 409, "incomplete");
                return;
            }
            size = *part.size;
        }
        // Ranges are answered here, to the byte, rather than by the server library.
        std::int64_t start = 0;
        if (const auto range = header(request, "Range")) {
            // Only the open form is understood: "bytes=500-" has 10 characters, so substr(6, 3)
            // gives "500". Forms such as "bytes=0-99" or "bytes=-500" get 416, as does a start at
            // or past the end.
            const auto from = range->starts_with("bytes=") && range->ends_with("-")
                                  ? number(range->substr(6, range->size() - 7))
                                  : std::nullopt;
            if (!from || *from >= size) {
                response.status = 416;
                response.set_header("Content-Range", "bytes */" + std::to_string(size));
                return;
            }
            start = *from;
            response.status = 206;
            response.set_header("Content-Range", "bytes " + std::to_string(start) + "-" + std::to_string(size - 1) + "/"
                                                     + std::to_string(size));
        }
        // The library has parsed the Range header too and would apply it again to a body that
        // already begins at start.
        const_cast<Request&>(request).ranges.clear();
        // Shared because the provider runs after this handler has returned; the file closes when
        // the last copy of the provider goes.
        auto file = std::make_shared<File>();
        file->fd = ::open(objectPath(id, int(*index)).c_str(), O_RDONLY | O_CLOEXEC);
        if (file->fd < 0) {
            refuse(response, 404, "not_found");
            return;
        }
        const auto faults = faults_.take(request.path);
        auto buffer = std::make_shared<std::vector<char>>(piece);
        response.set_content_provider(
            std::size_t(size - start), "application/octet-stream",
            [file, buffer, start, faults](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                // Offsets here count from the start of this reply, not of the object. A cut at
                // 100000 sends 65536 bytes, then 34464, and the next call returns false, which
                // ends the connection short of the promised length.
                if (faults.cutAfter && std::int64_t(offset) >= *faults.cutAfter)
                    return false;
                if (faults.pause.count() > 0)
                    std::this_thread::sleep_for(faults.pause);
                std::size_t want = std::min(length, piece);
                if (faults.cutAfter)
                    want = std::min(want, std::size_t(*faults.cutAfter - std::int64_t(offset)));
                // May read less than asked; the library calls again from the new offset. An error
                // or an early end of the file breaks the reply off.
                const auto got = ::pread(file->fd, buffer->data(), want, off_t(start + std::int64_t(offset)));
                if (got <= 0)
                    return false;
                return sink.write(buffer->data(), std::size_t(got));
            });
    });
}

} // namespace plivok
