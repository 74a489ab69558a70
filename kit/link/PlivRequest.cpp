#include "kit/link/PlivRequest.h"

#include "kit/link/Pairing.h"

namespace plivok {

std::optional<CodeAgent> PlivRequest::agentKind() const
{
    if (!agent)
        return CodeAgent::claude;
    return fromRawText<CodeAgent>(*agent);
}

PlivRequest PlivRequest::folders()
{
    return PlivRequest{};
}

PlivRequest PlivRequest::startSession(QString prompt, QString folder, CodeAgent agent)
{
    PlivRequest request;
    request.action = Action::startSession;
    request.prompt = std::move(prompt);
    request.folder = std::move(folder);
    if (agent == CodeAgent::codex)
        request.agent = rawText(CodeAgent::codex);
    return request;
}

PlivRequest PlivRequest::handOver(QString folder, QString session, CodeAgent agent)
{
    PlivRequest request = startSession(std::move(session), std::move(folder), agent);
    request.action = Action::handOver;
    return request;
}

PlivRequest PlivRequest::capsuleCommand(CapsuleCommand command)
{
    PlivRequest request;
    request.action = Action::capsule;
    request.capsule = std::move(command);
    return request;
}

PlivRequest PlivRequest::hello(std::optional<QString> device, std::optional<QString> model,
                               std::optional<QString> deviceName, const DeviceKey& key)
{
    PlivRequest request;
    request.action = Action::hello;
    request.device = std::move(device);
    request.model = std::move(model);
    request.deviceName = std::move(deviceName);
    request.proof = Pairing::helloProof(key);
    return request;
}

PlivRequest PlivRequest::enroll(const QString& invite, const QByteArray& inviteKey, std::optional<QString> model)
{
    PlivRequest request;
    request.action = Action::enroll;
    request.device = invite;
    request.model = std::move(model);
    request.proof = Pairing::enrollProof(DeviceKey::device(invite, inviteKey));
    return request;
}

} // namespace plivok
