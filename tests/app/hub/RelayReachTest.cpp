/*
 * Runs RelayReach over a scripted HttpClient and checks when its callback speaks. Two failures
 * with no answer between them begin an outage, told as false with a reason; the next answer ends
 * it, told as true with an empty reason. A gateway status such as 503 counts as a failure although
 * a reply arrived. Replies and exceptions must still reach the caller as they came.
 */
#include "app/hub/RelayReach.h"

#include "platform/HttpError.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <variant>
#include <vector>

using namespace plivok;

namespace {

// Answers each request with the next of its outcomes: a status, or a transport failure.
class Scripted final : public HttpClient {
public:
    std::vector<std::variant<int, HttpError::Code>> outcomes;

    Task<HttpResponse> send(HttpRequest request) override
    {
        // Each call uses up one outcome, so a request sent twice would run the script out early;
        // at() then throws std::out_of_range, which ask does not catch.
        const auto next = outcomes.at(used_++);
        if (const auto* code = std::get_if<HttpError::Code>(&next))
            throw HttpError(*code, QStringLiteral("scripted"));
        co_return HttpResponse{std::get<int>(next), {}, {}, request.url};
    }

private:
    std::size_t used_ = 0;
};

// Drops the reply and swallows an HttpError alike, so a script runs on past its failures and only
// the callback and answering() show what RelayReach made of them.
Task<void> ask(HttpClient& client)
{
    try {
        (void)co_await client.send(HttpRequest{});
    } catch (const HttpError&) {
    }
}

} // namespace

TEST(RelayReach, TellsEachOutageOnceAndItsEndOnce)
{
    using Code = HttpError::Code;
    struct Case {
        const char* what;
        std::vector<std::variant<int, Code>> outcomes;
        /// What the owner hears, in order: false when the relay stops answering, true when it is back.
        std::vector<bool> heard;
    };
    const Case cases[] = {
        {"replies of any status are answers", {200, 404, 401, 500}, {}},
        {"retries in an outage say nothing more",
         {Code::offline, Code::timedOut, Code::connectionLost, 200},
         {false, true}},
        {"a gateway that cannot reach it", {503, 502, 504, 204}, {false, true}},
        {"one connection lost between answers is no outage", {200, Code::connectionLost, 200, Code::timedOut}, {}},
        {"two outages",
         {Code::offline, Code::offline, 200, Code::connectionLost, 503, 200},
         {false, true, false, true}},
        {"a cancelled or unsendable request says nothing", {Code::cancelled, Code::badRequest, Code::tls, 200}, {}},
        {"nor does it break a row of failures", {Code::offline, Code::cancelled, Code::offline}, {false}},
        {"a refusal in an outage is an answer", {Code::offline, Code::offline, Code::tls, 401}, {false, true}},
    };
    for (const auto& [what, outcomes, heard] : cases) {
        Scripted http;
        http.outcomes = outcomes;
        std::vector<bool> told;
        std::vector<QString> reasons;
        RelayReach reach(http, [&](bool answering, const QString& reason) {
            told.push_back(answering);
            reasons.push_back(reason);
        });
        for (std::size_t i = 0; i < outcomes.size(); ++i)
            test::run(ask(reach));
        EXPECT_EQ(told, heard) << what;
        // With nothing told the relay counts as answering; otherwise the last message holds. The
        // row offline, cancelled, offline hears only false, so answering() must be false there.
        EXPECT_EQ(reach.answering(), heard.empty() || heard.back()) << what;
        for (std::size_t i = 0; i < told.size(); ++i)
            EXPECT_EQ(reasons[i].isEmpty(), told[i]) << what << ": an outage carries its reason";
    }
}

TEST(RelayReach, PassesFailuresAndRepliesOnUnchanged)
{
    Scripted http;
    http.outcomes = {HttpError::Code::timedOut, 418};
    RelayReach reach(http, {});
    try {
        (void)test::run(reach.send(HttpRequest{}));
        ADD_FAILURE() << "the failure was swallowed";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.code(), HttpError::Code::timedOut);
    }
    // Scripted echoes the url of the request it received, so an equal url in the reply shows that
    // it survived both ways.
    HttpRequest request;
    request.url = "https://relay.test/api/deliveries";
    const auto reply = test::run(reach.send(request));
    EXPECT_EQ(reply.status, 418);
    EXPECT_EQ(reply.url, request.url);
}
