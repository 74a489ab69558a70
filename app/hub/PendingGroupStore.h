#pragma once

#include "platform/KeychainSecretStore.h"

#include <memory>

namespace plivok {

/// Secrets of a start whose move into the key group failed, for items that earlier starts may have kept
/// in the group alone: the stores of such a start work without the group, where those items are not.
/// Reading asks the group first, since whatever it holds is what every later start takes, then the place
/// without a group; a group that cannot be read is the store's error, never "nothing". Writing and
/// removing go to both places, so that whichever the next start settles on holds the same.
class PendingGroupStore final : public SecretStore {
public:
    PendingGroupStore(std::shared_ptr<Keychain> keychain, QString group);

    [[nodiscard]] std::optional<QByteArray> load(const QString& key) const override;
    /// The group first, then the place without a group. After a failure in either, the group is set
    /// back to what it held before, or emptied where it held nothing: a write reported as failed is
    /// not read later as stored. The place without a group keeps its old value by itself.
    void write(const QByteArray& value, const QString& key) override;
    void remove(const QString& key) noexcept override;

private:
    KeychainSecretStore grouped_;
    KeychainSecretStore ungrouped_;
};

} // namespace plivok
