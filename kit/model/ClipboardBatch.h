#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace plivok {

/// The received items that belong on the clipboard together: the items of one throw, added in order
/// with their indices 0, 1, 2, ..., pile up so that they paste at once; anything else starts over.
template <class Item>
class ClipboardBatch {
public:
    /// Adds `item` at its place in its throw (none for an item sent alone) and gives what belongs on
    /// the clipboard now. Only the next index of the current throw joins it; the first item of a
    /// throw, a gap, a repeat or an item without a place starts a batch of its own.
    const std::vector<Item>& add(Item item, std::optional<std::int64_t> index)
    {
        if (!index || *index < 1 || next_ != index)
            items_.clear();
        items_.push_back(std::move(item));
        next_ = index && *index < std::numeric_limits<std::int64_t>::max() ? std::optional{*index + 1} : std::nullopt;
        return items_;
    }

    void clear()
    {
        items_.clear();
        next_.reset();
    }

    [[nodiscard]] const std::vector<Item>& items() const { return items_; }
    /// The index the next item must carry to join; none when nothing can join.
    [[nodiscard]] std::optional<std::int64_t> next() const { return next_; }

private:
    std::vector<Item> items_;
    std::optional<std::int64_t> next_;
};

} // namespace plivok
