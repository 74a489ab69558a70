#pragma once

#include <exception>

namespace plivok {

/// The camera tape or a clip was asked for something that cannot be: a programming error of the caller,
/// failing only that call.
class NowTapeError : public std::exception {
public:
    enum class Case {
        badSettings, ///< a rate, an interval or a span is not a finite positive number, or they do not fit
        badSize,     ///< a frame size, or what it gives with the rates, does not fit the arithmetic
        outsideClip, ///< a frame index is not one of the clip's
    };

    explicit NowTapeError(Case which) : which_(which) {}
    [[nodiscard]] Case which() const { return which_; }
    [[nodiscard]] const char* what() const noexcept override;

private:
    Case which_;
};

} // namespace plivok
