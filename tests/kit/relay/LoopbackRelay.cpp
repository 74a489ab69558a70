/*
 * An HTTP server for tests that records each request it handles and answers from a script. Queued
 * replies are used up first, in order, and then the standing reply answers for as long as the
 * queue is empty. One lock guards the record, the queue and the standing reply, because tests
 * touch them while the server handles requests.
 */
#include "tests/kit/relay/LoopbackRelay.h"

namespace plivok::test {

// A header that was not sent reads as an empty string.
std::string LoopbackRelay::Seen::header(const char* name) const
{
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

LoopbackRelay::LoopbackRelay()
{
    auto handler = [this](const httplib::Request& request, httplib::Response& response) { serve(request, response); };
    auto& routes = server_.routes();
    routes.Get(".*", handler);
    routes.Post(".*", handler);
    routes.Put(".*", handler);
    routes.Patch(".*", handler);
    routes.Delete(".*", handler);
    server_.start();
}

void LoopbackRelay::always(Reply reply)
{
    const std::lock_guard hold(lock_);
    standing_ = std::move(reply);
}

void LoopbackRelay::then(Reply reply)
{
    const std::lock_guard hold(lock_);
    script_.push_back(std::move(reply));
}

LoopbackRelay::Reply LoopbackRelay::answer(int status, const std::string& body, const std::string& type)
{
    // Captures by value, since the reply runs long after the arguments are gone.
    return [=](const httplib::Request&, httplib::Response& response) {
        response.status = status;
        response.set_content(body, type);
    };
}

void LoopbackRelay::serve(const httplib::Request& request, httplib::Response& response)
{
    Reply reply;
    {
        // The request is recorded before it is answered, so a client holding a reply is already
        // counted. The lock ends before the reply runs, so a slow one does not block seen() or
        // count().
        const std::lock_guard hold(lock_);
        seen_.push_back({request.method, request.path, request.headers, request.body});
        if (!script_.empty()) {
            reply = std::move(script_.front());
            script_.pop_front();
        } else {
            reply = standing_;
        }
    }
    // Replies go out as scripted: the server library would otherwise cut bodies to a Range itself.
    const_cast<httplib::Request&>(request).ranges.clear();
    reply(request, response);
}

// Returns a copy, which stays steady while more requests arrive.
std::vector<LoopbackRelay::Seen> LoopbackRelay::seen() const
{
    const std::lock_guard hold(lock_);
    return seen_;
}

std::size_t LoopbackRelay::count() const
{
    const std::lock_guard hold(lock_);
    return seen_.size();
}

UrlText LoopbackRelay::server() const
{
    return *UrlText::parse(QString::fromUtf8(server_.url("")));
}

} // namespace plivok::test
