/*
 * Keeps the shared and the local store in memory for tests, which plant and inspect entries
 * directly in the public maps. A refusal is switched on per key, or for the whole key listing, and
 * lasts until the test clears it.
 */
#pragma once

#include "platform/SecretStore.h"
#include "platform/SharedStore.h"

#include <map>
#include <set>
#include <stdexcept>

namespace plivok::test {

// Thrown for every refusal of the two fakes.
struct StoreFailure : std::runtime_error {
    StoreFailure() : std::runtime_error("the store refused") {}
};

/// The shared store in memory, that can be told to refuse.
class FakeShared final : public SharedStore {
public:
    std::map<QString, QByteArray> items;
    std::set<QString> failWrites;
    std::set<QString> failReads;
    // Separate from failReads: a listing can fail while single items still read, and the other way
    // round.
    bool failKeys = false;

    std::optional<QByteArray> read(const QString& key) const override
    {
        if (failReads.contains(key))
            throw StoreFailure{};
        const auto found = items.find(key);
        return found == items.end() ? std::nullopt : std::optional{found->second};
    }
    void write(const QByteArray& value, const QString& key) override
    {
        // The check comes before the map is touched, so a refused write leaves the older value in
        // place.
        if (failWrites.contains(key))
            throw StoreFailure{};
        items[key] = value;
    }
    // Ignores failWrites, and removing an absent key does nothing.
    void remove(const QString& key) noexcept override { items.erase(key); }
    std::vector<QString> keys(QStringView prefix) const override
    {
        if (failKeys)
            throw StoreFailure{};
        std::vector<QString> all;
        for (const auto& [key, value] : items)
            all.push_back(key);
        // The map is copied whole; the helper of the base picks out the prefix and sorts.
        return sortedWithPrefix(std::move(all), prefix);
    }
};

/// This device's secret store in memory, that can be told to refuse writes.
class FakeLocal final : public SecretStore {
public:
    std::map<QString, QByteArray> items;
    std::set<QString> failWrites;

    // Has no refusal: an absent key gives nullopt and never an exception.
    std::optional<QByteArray> load(const QString& key) const override
    {
        const auto found = items.find(key);
        return found == items.end() ? std::nullopt : std::optional{found->second};
    }
    void write(const QByteArray& value, const QString& key) override
    {
        if (failWrites.contains(key))
            throw StoreFailure{};
        items[key] = value;
    }
    void remove(const QString& key) noexcept override { items.erase(key); }
};

} // namespace plivok::test
