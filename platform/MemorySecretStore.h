#pragma once

#include "platform/SecretStore.h"

#include <map>
#include <mutex>

namespace plivok {

/// Secrets in memory only, for tests and for callers that keep nothing. Never fails.
class MemorySecretStore final : public SecretStore {
public:
    [[nodiscard]] std::optional<QByteArray> load(const QString& key) const override;
    void write(const QByteArray& value, const QString& key) override;
    void remove(const QString& key) noexcept override;

private:
    mutable std::mutex lock_;
    std::map<QString, QByteArray> items_;
};

} // namespace plivok
