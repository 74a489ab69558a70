/*
 * Plays the relay's side of each HTTP call from maps and lists that tests can read and change. A
 * request passes through send, which records it, lets intercept refuse it, and then either lists
 * deliveries or hands it to answer. Posting a parcel creates the delivery and wakes the waiting
 * listings; uploads fill the share's data, and a receipt takes the delivery out of later listings.
 * Replies are queued on home_, so an event loop has to run for a caller to get one.
 */
#include "tests/kit/parcels/FakeRelay.h"

#include "base/Base64Url.h"
#include "base/Json.h"
#include "base/Random.h"
#include "platform/HttpError.h"

#include <QFile>
#include <QUrl>

namespace plivok::test {

namespace {

HttpResponse json(int status, const Json::Value& body)
{
    HttpResponse response;
    response.status = status;
    response.body = Json::dump(body);
    response.headers.emplace_back("Content-Type", "application/json");
    return response;
}

HttpResponse error(int status, const char* code)
{
    return json(status, {{"error", code}});
}

// A file that cannot be opened gives empty bytes, which uploadAll then stores as an object of size
// 0.
QByteArray readFile(const std::filesystem::path& path)
{
    QFile file{QString::fromStdString(path.string())};
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QByteArray FakeRelay::Seen::header(QByteArrayView name) const
{
    // Header names match in any case and the first match wins. A missing header reads as empty,
    // which toLongLong turns into 0, so a listing without X-Pliv-After starts from the beginning.
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

int FakeRelay::count(QByteArrayView method, QByteArrayView path) const
{
    // Counts refused requests too, since send records a request before intercept sees it.
    return int(std::ranges::count_if(seen, [&](const Seen& s) { return s.method == method && s.path == path; }));
}

std::vector<QString> FakeRelay::receipts() const
{
    // The order is that of the deliveries, not the order in which the receipts came in.
    std::vector<QString> out;
    for (const Listed& d : deliveries)
        if (d.receipt)
            out.push_back(*d.receipt);
    return out;
}

void FakeRelay::upload(const QString& share, std::int64_t object, QByteArray bytes)
{
    // Creates the share if it is not there yet. A parcel posted later under the same name only
    // sets the object count and keeps these bytes.
    shares[share].data[object] = std::move(bytes);
}

void FakeRelay::uploadAll(const QString& share, const std::vector<UploadItem>& items)
{
    for (const UploadItem& item : items)
        upload(share, item.object, readFile(item.file));
}

void FakeRelay::releaseObjects()
{
    // The flag falls first, so new downloads no longer wait. The list is emptied before the loop,
    // so a resumed download cannot change the vector being walked.
    holdObjects = false;
    for (auto& resume : std::exchange(heldObjects_, {}))
        resume();
}

Task<HttpResponse> FakeRelay::send(HttpRequest request)
{
    HttpClient::check(request);
    Seen s;
    s.method = request.method;
    // Only the path is kept, so host and query play no part in matching or in count.
    s.path = QUrl(QString::fromUtf8(request.url)).path().toUtf8();
    s.headers = request.headers;
    if (const auto* bytes = std::get_if<QByteArray>(&request.body))
        s.body = *bytes;
    seen.push_back(s);

    if (intercept)
        if (const auto status = intercept(s)) {
            // Status 0 stands for no network: the caller gets an exception in place of a reply.
            // Any other status is sent back with the error code refused, and an empty optional
            // lets the request go on.
            const HttpResponse refused = *status == 0 ? HttpResponse{} : error(*status, "refused");
            if (*status == 0)
                throw HttpError(HttpError::Code::offline, "no network");
            co_return co_await suspend<HttpResponse>([this, refused](const Completion<HttpResponse>& done) {
                QMetaObject::invokeMethod(&home_, [done, refused] { done.succeed(refused); }, Qt::QueuedConnection);
            });
        }

    if (s.method == "GET" && s.path == "/api/deliveries") {
        const HttpResponse now = listing(s);
        // An error body holds no deliveries either, so the status test is what sends a 404 back at
        // once instead of after 25 seconds.
        if (Json::parse(now.body)["deliveries"].empty() && now.status == 200) {
            co_return co_await suspend<HttpResponse>([this, s](Completion<HttpResponse> done) {
                // The timer is shared with the listings_ entry, so wakeListings can cancel it when
                // a delivery comes first. When it fires, the list is built afresh rather than
                // reused from the start of the wait.
                auto timer = std::make_shared<Timer>();
                *timer = clock_.after(std::chrono::seconds{25}, [this, done, s] { done.succeed(listing(s)); });
                listings_.push_back({std::move(done), s, timer});
            });
        }
        co_return co_await suspend<HttpResponse>([this, now](const Completion<HttpResponse>& done) {
            QMetaObject::invokeMethod(&home_, [done, now] { done.succeed(now); }, Qt::QueuedConnection);
        });
    }
    // Object 0 is never held. The wait comes before answer, so a share marked gone while the
    // download is held is answered with 410 on release.
    if (s.method == "GET" && s.path == "/api/object" && holdObjects && s.header("X-Pliv-Object") != "0")
        co_await suspend<void>(
            [this](const Completion<void>& done) { heldObjects_.push_back([done] { done.succeed(); }); });

    HttpResponse reply = answer(s, request);
    // Refused requests and delivery listings have returned before this point, so answered does not
    // hear of them.
    if (answered)
        answered(s);
    co_return co_await suspend<HttpResponse>([this, reply](const Completion<HttpResponse>& done) {
        QMetaObject::invokeMethod(&home_, [done, reply] { done.succeed(reply); }, Qt::QueuedConnection);
    });
}

HttpResponse FakeRelay::listing(const Seen& request) const
{
    const QString box = QString::fromUtf8(request.header("X-Pliv-Box"));
    const auto known = boxes_.find(box);
    // An unknown box and a wrong read key give the same 404.
    if (known == boxes_.end() || known->second != QString::fromUtf8(request.header("X-Pliv-Box-Key")))
        return error(404, "not_found");
    const std::int64_t after = request.header("X-Pliv-After").toLongLong();
    Json::Value list = Json::Value::array();
    for (const Listed& d : deliveries) {
        // The after number is exclusive: with deliveries 1, 2 and 3 and after at 2, only 3 is
        // listed. A delivery with a receipt is left out whatever its number.
        if (d.box != box || d.seq <= after || d.receipt)
            continue;
        Json::Value item = {{"id", d.id.toStdString()},         {"seq", d.seq},
                            {"share", d.share.toStdString()},   {"from", d.from.toStdString()},
                            {"sealed", d.sealed.toStdString()}, {"age", 1.5}};
        if (d.via)
            item["via"] = d.via->toStdString();
        list.push_back(item);
    }
    return json(200, {{"deliveries", list}});
}

void FakeRelay::wakeListings()
{
    // Every waiter is woken, whichever box the parcel was for. One waiting on another box gets its
    // own listing, possibly empty, before its 25 seconds are up.
    for (Waiting& waiting : std::exchange(listings_, {})) {
        waiting.timer->cancel();
        const HttpResponse now = listing(waiting.request);
        QMetaObject::invokeMethod(&home_, [done = waiting.done, now] { done.succeed(now); }, Qt::QueuedConnection);
    }
}

HttpResponse FakeRelay::answer(const Seen& s, HttpRequest& original)
{
    const auto shareOf = [&]() -> Share* {
        // Looks up with find, because indexing the map would create a share for each unknown name
        // asked about.
        const auto found = shares.find(QString::fromUtf8(s.header("X-Pliv-Share")));
        return found == shares.end() ? nullptr : &found->second;
    };
    if (s.method == "POST" && s.path == "/api/parcel") {
        const Json::Value body = Json::parse(s.body);
        const QString box = QString::fromStdString(body["box"].get<std::string>());
        // The box is checked first, so a refused parcel leaves no share or delivery behind.
        if (!boxes_.contains(box))
            return error(404, "not_found");
        const QString share = QString::fromStdString(body["share"].get<std::string>());
        shares[share].objects = body["objects"].get<std::int64_t>();
        // Numbers start at 1, so a listing after 0 includes the first delivery.
        Listed d{Base64Url::encode(Random::bytes(16)),
                 ++seq_,
                 share,
                 box,
                 QString::fromStdString(body["from"].get<std::string>()),
                 QString::fromStdString(body["sealed"].get<std::string>()),
                 std::nullopt,
                 std::nullopt};
        deliveries.push_back(d);
        // Has to follow the push, or the woken listings would be built without the new delivery.
        wakeListings();
        return json(200, {{"upload", "upload-secret-" + d.id.toStdString()},
                          {"delivery", d.id.toStdString()},
                          {"expires_at", 2'000'000'000}});
    }
    if (s.method == "GET" && s.path == "/api/share") {
        Share* share = shareOf();
        if (!share || share->withdrawn)
            return error(404, "not_found");
        if (share->gone)
            return error(410, "gone");
        Json::Value objects = Json::Value::array();
        // Ready means that each object from 0 up to the announced count has bytes. With two
        // announced and only object 0 uploaded, the state is uploading and the second entry shows
        // 0 received.
        bool ready = true;
        for (std::int64_t i = 0; i < share->objects; ++i) {
            const auto data = share->data.find(i);
            if (data == share->data.end()) {
                ready = false;
                objects.push_back({{"received", 0}});
            } else {
                const auto listed = share->listed.find(i);
                // A size set in listed replaces the real one in both fields, while the download
                // below still gives the real length.
                const std::int64_t size = listed == share->listed.end() ? data->second.size() : listed->second;
                objects.push_back({{"size", size}, {"received", size}});
            }
        }
        return json(200,
                    {{"state", ready ? "ready" : "uploading"}, {"objects", objects}, {"expires_at", 2'000'000'000}});
    }
    if (s.method == "GET" && s.path == "/api/object") {
        Share* share = shareOf();
        if (!share)
            return error(404, "not_found");
        if (share->gone)
            return error(410, "gone");
        const auto data = share->data.find(s.header("X-Pliv-Object").toLongLong());
        if (data == share->data.end())
            return error(404, "not_found");
        HttpResponse response;
        response.status = 200;
        response.headers.emplace_back("Content-Length", QByteArray::number(data->second.size()));
        // With a sink the bytes go there and the reply's body stays empty; begin must come before
        // write, as the head announces the length.
        if (original.sink) {
            HttpHead head{200, response.headers};
            original.sink->begin(head);
            original.sink->write(std::span<const char>(data->second.data(), std::size_t(data->second.size())));
        } else {
            response.body = data->second;
        }
        return response;
    }
    if (s.method == "POST" && s.path == "/api/delivery/receipt") {
        const QString id = QString::fromUtf8(s.header("X-Pliv-Delivery"));
        for (Listed& d : deliveries)
            if (d.id == id) {
                d.receipt = QString::fromStdString(Json::parse(s.body)["result"].get<std::string>());
                return json(200, Json::Value::object());
            }
        return error(404, "not_found");
    }
    if (s.method == "GET" && s.path == "/api/delivery") {
        const QString id = QString::fromUtf8(s.header("X-Pliv-Delivery"));
        for (const Listed& d : deliveries)
            if (d.id == id)
                return json(200, {{"state", d.receipt ? d.receipt->toStdString() : "waiting"}});
        return error(404, "not_found");
    }
    if (s.method == "DELETE" && s.path == "/api/share") {
        // Withdrawing an unknown share also succeeds, so a repeated delete gets the same reply.
        if (Share* share = shareOf())
            share->withdrawn = true;
        return json(200, Json::Value::object());
    }
    return error(400, "unknown");
}

} // namespace plivok::test
