#pragma once

#include "app/send/OutboxPostbox.h"

#include <functional>

namespace plivok {

class Postbox;

/// The Outbox's view of the real Postbox. The owner's devices come from the Station, through the
/// function given here, as do the records of agents found gone. Main thread.
class PostboxOutbox final : public OutboxPostbox {
public:
    using AgentGone = std::function<void(const QString& id, const QString& box, WallTime at)>;

    PostboxOutbox(Postbox& postbox, std::function<std::vector<DeviceCard>()> ownCards, AgentGone agentGone = {});

    [[nodiscard]] ParcelSender* sender() const override;
    [[nodiscard]] std::optional<RelayAccount> activeAccount() const override;
    [[nodiscard]] std::optional<QString> box() const override;
    [[nodiscard]] std::optional<Key32> ownKey() const override;
    [[nodiscard]] const std::map<QString, double>& uploadProgress() const override;
    [[nodiscard]] const std::map<QString, QString>& uploadFailures() const override;
    void settleUpload(const QString& share) override;
    void setUploadFailureHook(std::function<void(const QString&)> hook) override;
    [[nodiscard]] std::vector<Person> people() const override;
    [[nodiscard]] std::vector<DeviceCard> ownCards() const override;
    [[nodiscard]] std::vector<AgentEntry> agents() const override;
    [[nodiscard]] bool agentGone(const QString& id) const override;
    void noteAgentGone(const QString& id, const QString& box, WallTime at) override;
    [[nodiscard]] std::vector<QByteArray> trustedNameKeys() const override;

private:
    Postbox& postbox_;
    std::function<std::vector<DeviceCard>()> ownCards_;
    AgentGone agentGone_;
};

} // namespace plivok
