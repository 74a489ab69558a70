#pragma once

#include "platform/Keychain.h"
#include "platform/MemorySecretStore.h"

namespace plivok::test {

/// Secrets in memory behind a lock, as a keyring that its owner locks and unlocks: while `locked`, reading
/// and writing fail as they do on a locked keyring. Counts the writes asked of it.
class LockableStore final : public SecretStore {
public:
    [[nodiscard]] std::optional<QByteArray> load(const QString& key) const override
    {
        if (locked)
            throw KeychainError(KeychainError::Case::locked, "locked");
        return inner.load(key);
    }
    void write(const QByteArray& value, const QString& key) override
    {
        ++writes;
        if (locked)
            throw KeychainError(KeychainError::Case::locked, "locked");
        inner.write(value, key);
    }
    void remove(const QString& key) noexcept override { inner.remove(key); }

    MemorySecretStore inner;
    bool locked = false;
    int writes = 0;
};

} // namespace plivok::test
