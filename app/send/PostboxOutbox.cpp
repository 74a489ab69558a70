/*
 * Passes the Outbox's questions and orders on to the Postbox, and turns keys or an identity that
 * are not there into an empty optional. Two things go through the functions given at construction:
 * the list of own devices and the record of an agent found gone. The Postbox is held by reference,
 * so it must outlive this object.
 */
#include "app/send/PostboxOutbox.h"

#include "app/hub/Postbox.h"

namespace plivok {

PostboxOutbox::PostboxOutbox(Postbox& postbox, std::function<std::vector<DeviceCard>()> ownCards, AgentGone agentGone)
    : postbox_(postbox), ownCards_(std::move(ownCards)), agentGone_(std::move(agentGone))
{
}

ParcelSender* PostboxOutbox::sender() const
{
    return postbox_.sender();
}

std::optional<RelayAccount> PostboxOutbox::activeAccount() const
{
    return postbox_.activeAccount();
}

std::optional<QString> PostboxOutbox::box() const
{
    const auto& keys = postbox_.keys();
    return keys ? std::optional{keys->box} : std::nullopt;
}

std::optional<Key32> PostboxOutbox::ownKey() const
{
    const DeviceIdentity* identity = postbox_.identity();
    return identity ? std::optional{identity->publicKey()} : std::nullopt;
}

const std::map<QString, double>& PostboxOutbox::uploadProgress() const
{
    return postbox_.uploadProgress();
}

const std::map<QString, QString>& PostboxOutbox::uploadFailures() const
{
    return postbox_.uploadFailures();
}

void PostboxOutbox::settleUpload(const QString& share)
{
    postbox_.settleUpload(share);
}

// Takes the place of whatever hook was set before, so there is one listener at a time.
void PostboxOutbox::setUploadFailureHook(std::function<void(const QString&)> hook)
{
    postbox_.onUploadFailure = std::move(hook);
}

std::vector<Person> PostboxOutbox::people() const
{
    return postbox_.store().people().list;
}

// Asked afresh on each call. The test matters because calling an empty std::function throws;
// without a function the list is empty.
std::vector<DeviceCard> PostboxOutbox::ownCards() const
{
    return ownCards_ ? ownCards_() : std::vector<DeviceCard>{};
}

std::vector<AgentEntry> PostboxOutbox::agents() const
{
    return postbox_.agents();
}

bool PostboxOutbox::agentGone(const QString& id) const
{
    return postbox_.agentBoxGone(id);
}

// Goes to the callback, not to the Postbox, although agentGone() reads its answer from there.
// Without a callback the call does nothing.
void PostboxOutbox::noteAgentGone(const QString& id, const QString& box, WallTime at)
{
    if (agentGone_)
        agentGone_(id, box, at);
}

std::vector<QByteArray> PostboxOutbox::trustedNameKeys() const
{
    return postbox_.trustedNameKeys();
}

} // namespace plivok
