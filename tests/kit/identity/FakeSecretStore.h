/*
 * Keeps secrets in a map and lets a test switch on failures for the whole store or for one key, so
 * callers can be driven down their error paths. Loading and writing throw, while the plain read
 * goes through the load and turns an exception into an empty result. Successful writes are logged
 * in order, so a test can also prove that nothing was written.
 */
#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace plivok::test {

/// This device's secret store, in memory, that can be told to fail or to give back other bytes.
struct FakeSecretStore {
    struct Failure : std::runtime_error {
        Failure() : std::runtime_error("the store refused") {}
    };

    std::map<QString, QByteArray> items;
    bool failLoads = false;
    bool failWrites = false;
    std::optional<QString> failWritesOf;
    std::optional<QString> garbleReadsOf;
    std::vector<QString> written;

    [[nodiscard]] std::optional<QByteArray> read(const QString& key) const noexcept
    {
        try {
            return load(key);
        } catch (...) {
            return std::nullopt;
        }
    }
    [[nodiscard]] std::optional<QByteArray> load(const QString& key) const
    {
        if (failLoads)
            throw Failure{};
        const auto found = items.find(key);
        if (found == items.end())
            return std::nullopt;
        // Only the returned copy gets the extra byte; the stored item stays intact. An unset
        // garbleReadsOf equals no key.
        return key == garbleReadsOf ? found->second + "!" : found->second;
    }
    void write(const QByteArray& value, const QString& key)
    {
        if (failWrites || key == failWritesOf)
            throw Failure{};
        items[key] = value;
        written.push_back(key);
    }
};

} // namespace plivok::test
