#pragma once

#include <cmath>
#include <concepts>
#include <exception>
#include <limits>
#include <utility>

namespace plivok {

/// A number from outside did not fit where it had to go.
class ArithmeticError : public std::exception {
public:
    enum class Case {
        overflow,   ///< a sum or product left its type
        outOfRange, ///< a value does not fit the narrower type it was converted to
        notFinite,  ///< a floating-point value is infinite or not a number
    };

    explicit ArithmeticError(Case which) : which_(which) {}
    [[nodiscard]] Case which() const { return which_; }
    [[nodiscard]] const char* what() const noexcept override;

private:
    Case which_;
};

template <class T>
concept CheckedInteger = std::integral<T> && !std::same_as<T, bool>;

template <CheckedInteger T>
[[nodiscard]] T checkedAdd(T a, T b)
{
    T result;
    if (__builtin_add_overflow(a, b, &result))
        throw ArithmeticError{ArithmeticError::Case::overflow};
    return result;
}

template <CheckedInteger T>
[[nodiscard]] T checkedMul(T a, T b)
{
    T result;
    if (__builtin_mul_overflow(a, b, &result))
        throw ArithmeticError{ArithmeticError::Case::overflow};
    return result;
}

/// The same value in a narrower (or differently signed) integer type, or ArithmeticError.
template <CheckedInteger To, CheckedInteger From>
[[nodiscard]] constexpr To narrow(From value)
{
    if (!std::in_range<To>(value))
        throw ArithmeticError{ArithmeticError::Case::outOfRange};
    return static_cast<To>(value);
}

enum class Rounding { towardZero, down, up, nearestAwayFromZero };

/// A floating-point value rounded to an integer type; ArithmeticError when it is not finite or does not fit.
template <CheckedInteger To>
[[nodiscard]] To roundTo(double value, Rounding rounding)
{
    if (!std::isfinite(value))
        throw ArithmeticError{ArithmeticError::Case::notFinite};
    double whole = 0;
    switch (rounding) {
    case Rounding::towardZero:
        whole = std::trunc(value);
        break;
    case Rounding::down:
        whole = std::floor(value);
        break;
    case Rounding::up:
        whole = std::ceil(value);
        break;
    case Rounding::nearestAwayFromZero:
        whole = std::round(value);
        break;
    }
    // Every integer type's bounds are powers of two, so they compare exactly as doubles.
    constexpr int bits = std::numeric_limits<To>::digits;
    const double top = std::ldexp(1.0, bits);
    const double bottom = std::is_signed_v<To> ? -top : 0.0;
    if (whole < bottom || whole >= top)
        throw ArithmeticError{ArithmeticError::Case::outOfRange};
    return static_cast<To>(whole);
}

} // namespace plivok
