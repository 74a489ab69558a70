#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

namespace plivok {

/// Keeps things that stay in view in their places: each gets a number when it is first seen and loses
/// it when it is gone, so one that comes back goes to the end. Numbers are never reused.
template <class Key>
class FirstSeenOrder {
public:
    /// The keys present now, ordered by first sighting; keys new in this call are numbered in the
    /// order given.
    std::vector<Key> place(const std::vector<Key>& present)
    {
        std::map<Key, std::int64_t> kept;
        for (const Key& key : present) {
            if (kept.contains(key))
                continue;
            const auto known = order_.find(key);
            kept.emplace(key, known != order_.end() ? known->second : next_++);
        }
        order_ = kept;
        std::vector<std::pair<std::int64_t, Key>> numbered;
        numbered.reserve(order_.size());
        for (const auto& [key, number] : order_)
            numbered.emplace_back(number, key);
        std::ranges::sort(numbered, [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<Key> result;
        result.reserve(numbered.size());
        for (auto& [number, key] : numbered)
            result.push_back(std::move(key));
        return result;
    }

    /// Forgets every number; the count goes on.
    void clear() { order_.clear(); }

private:
    std::map<Key, std::int64_t> order_;
    std::int64_t next_ = 0;
};

} // namespace plivok
