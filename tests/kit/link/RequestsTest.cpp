#include "kit/link/Wire.h"

#include <gtest/gtest.h>

using namespace plivok;

namespace {

QByteArray encoded(const auto& record)
{
    return Json::encode(record);
}

std::optional<QString> refusedAt(const char* json)
{
    try {
        (void)Json::decode<PlivResponse>(QByteArray(json));
    } catch (const JsonError& error) {
        return error.path();
    }
    return std::nullopt;
}

} // namespace

TEST(Requests, WireForms)
{
    EXPECT_EQ(encoded(PlivRequest::folders()), R"({"action":"folders"})");
    EXPECT_EQ(encoded(PlivRequest::handOver("/src/app", "session-7", CodeAgent::codex)),
              R"({"action":"handOver","prompt":"session-7","folder":"/src/app","agent":"codex"})");
    EXPECT_EQ(encoded(PlivRequest::startSession("Fix it", "/src/app", CodeAgent::claude)),
              R"({"action":"startSession","prompt":"Fix it","folder":"/src/app"})");

    StartedSession session{"s1", "Name", "/src/app", std::nullopt, CodeAgent::claude};
    StartedSession unnamed = session;
    unnamed.agent.reset();
    EXPECT_EQ(encoded(session), R"({"id":"s1","name":"Name","folder":"/src/app"})");
    EXPECT_EQ(encoded(unnamed), encoded(session));
    EXPECT_EQ(Json::decode<StartedSession>(encoded(session)).agent, CodeAgent::claude);
    EXPECT_EQ(Json::decode<StartedSession>(R"({"id":"s","name":"n","folder":"f","agent":"gemini"})").agent,
              std::nullopt);

    ProjectFolder folder{"/src/app", "app", ReferenceTime{0}};
    PlivResponse reply;
    reply.folders = std::vector{folder};
    EXPECT_EQ(encoded(reply), R"({"folders":[{"path":"/src/app","display":"app","lastUsed":0}]})");
}

TEST(Requests, AgentsOnBothSides)
{
    EXPECT_EQ(Json::decode<PlivResponse>(R"({"agents":["codex","gemini","claude"]})").agentList(),
              (std::vector{CodeAgent::codex, CodeAgent::claude}));
    EXPECT_EQ(Json::decode<PlivResponse>(R"({})").agentList(), std::vector{CodeAgent::claude});
    EXPECT_TRUE(Json::decode<PlivResponse>(R"({"agents":[]})").agentList().empty());

    const std::pair<const char*, std::optional<CodeAgent>> requests[] = {
        {R"({"action":"startSession"})", CodeAgent::claude},
        {R"({"action":"startSession","agent":"claude"})", CodeAgent::claude},
        {R"({"action":"startSession","agent":"codex"})", CodeAgent::codex},
        {R"({"action":"startSession","agent":"gemini"})", std::nullopt},
    };
    for (const auto& [json, agent] : requests)
        EXPECT_EQ(Wire::decodeRequest(QByteArray(json)).agentKind(), agent) << json;
}

TEST(Requests, BytesHaveOneForm)
{
    const QString pub = QString(42, 'A') + "A"; // 32 zero bytes
    const std::pair<QString, std::optional<QString>> cases[] = {
        {R"({"pub":")" + pub + R"("})", std::nullopt},        {R"({"pub":")" + pub + R"(="})", "pub"},
        {R"({"pub":")" + QString(42, 'A') + R"(+"})", "pub"}, {R"({"pub":")" + QString(42, 'A') + R"(/"})", "pub"},
        {R"({"pub":")" + QString(41, 'A') + R"("})", "pub"},  // 31 bytes
        {R"({"pub":")" + QString(44, 'A') + R"("})", "pub"},  // 33 bytes
        {R"({"pub":")" + QString(42, 'A') + R"(B"})", "pub"}, // stray bits: not the one form
    };
    for (const auto& [json, path] : cases)
        EXPECT_EQ(refusedAt(json.toUtf8().constData()), path) << json.toStdString();

    const QString proof71 = QString(94, 'A') + "A"; // 71 bytes
    const auto request = QString(R"({"action":"sync","name":{"handle":"@ala","proof":")" + proof71 + R"("}})");
    EXPECT_THROW((void)Wire::decodeRequest(request.toUtf8()), WireError);
    EXPECT_THROW((void)Wire::decodeRequest(R"({"action":"reboot"})"), WireError);
    EXPECT_THROW((void)Wire::decodeRequest(""), WireError);
}

TEST(Requests, ForeignRecordsPassThrough)
{
    const QByteArray json = R"({"action":"sync","card":{"v":1,"id":"abc","asks":[1,2]},"hasAccount":false})";
    const auto request = Wire::decodeRequest(json);
    EXPECT_EQ(encoded(request), json);
    EXPECT_THROW((void)Wire::decodeRequest(R"({"action":"sync","card":"abc"})"), WireError);
}
