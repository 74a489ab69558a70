#pragma once

#include <exception>

namespace plivok {

/// A scrubbing scale was asked for something it cannot give: a programming error of the caller, failing
/// only that call.
class ScrubError : public std::exception {
public:
    enum class Case {
        badUnit,      ///< there are no seconds between two marks
        tooManyMarks, ///< a span needs more marks than can be counted
    };

    explicit ScrubError(Case which) : which_(which) {}
    [[nodiscard]] Case which() const { return which_; }
    [[nodiscard]] const char* what() const noexcept override;

private:
    Case which_;
};

} // namespace plivok
