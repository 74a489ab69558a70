#pragma once

#include <map>

namespace plivok {

/// The progress of sending a batch in which some items must first be downloaded, as one value that never
/// goes back. Items are sent one after another in index order; an item that is downloaded first counts
/// its download and its sending half and half.
class ThrowProgress {
public:
    /// A batch of at least one item.
    explicit ThrowProgress(int count);

    /// Records how much of `item` is downloaded and returns the new value; an item outside the batch
    /// changes nothing.
    double download(int item, double fraction);
    /// Records how much of the whole batch is sent and returns the new value.
    double send(double fraction);

    [[nodiscard]] bool isSending() const { return sending_ > 0; }
    [[nodiscard]] int count() const { return count_; }
    [[nodiscard]] const std::map<int, double>& downloads() const { return downloads_; }
    [[nodiscard]] double sending() const { return sending_; }
    [[nodiscard]] double value() const { return value_; }

    friend bool operator==(const ThrowProgress&, const ThrowProgress&) = default;

private:
    void recompute();

    int count_;
    std::map<int, double> downloads_;
    double sending_ = 0;
    double value_ = 0;
};

} // namespace plivok
