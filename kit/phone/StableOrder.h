#pragma once

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <vector>

namespace plivok {

/// The indices 0 … count − 1 sorted by `less` on them, equal ones in index order: a stable sort that
/// needs none of the standard library's temporary buffers.
template <class Less>
[[nodiscard]] std::vector<std::size_t> stableOrder(std::size_t count, Less less)
{
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::ranges::sort(order, [&](std::size_t a, std::size_t b) {
        if (less(a, b))
            return true;
        if (less(b, a))
            return false;
        return a < b;
    });
    return order;
}

/// `items` taken in `order`.
template <class T>
[[nodiscard]] std::vector<T> inOrder(const std::vector<T>& items, const std::vector<std::size_t>& order)
{
    std::vector<T> result;
    result.reserve(order.size());
    for (const std::size_t i : order)
        result.push_back(items[i]);
    return result;
}

} // namespace plivok
