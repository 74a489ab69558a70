#pragma once

#include "platform/SharedStore.h"

#include <map>
#include <mutex>

namespace plivok {

/// The shared store in memory only, for tests. Never fails.
class MemorySharedStore final : public SharedStore {
public:
    [[nodiscard]] std::optional<QByteArray> read(const QString& key) const override;
    void write(const QByteArray& value, const QString& key) override;
    void remove(const QString& key) noexcept override;
    [[nodiscard]] std::vector<QString> keys(QStringView prefix) const override;

private:
    mutable std::mutex lock_;
    std::map<QString, QByteArray> items_;
};

} // namespace plivok
