/*
 * Tests integer arithmetic that throws an ArithmeticError where plain C++ would wrap, truncate or
 * be undefined. The cases sit on the limits: the last value that must pass and the first that must
 * not. A helper turns the exception into an optional case, which lets a refusal be compared like a
 * value.
 */
#include "base/Checked.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

using namespace plivok;

namespace {

// Returns which case the thrown ArithmeticError reports, or nullopt if f finishes. nullopt equals
// no case, so a missing refusal fails the comparison.
template <class F>
std::optional<ArithmeticError::Case> failure(F f)
{
    try {
        f();
    } catch (const ArithmeticError& error) {
        return error.which();
    }
    return std::nullopt;
}

constexpr auto i64max = std::numeric_limits<std::int64_t>::max();
constexpr auto i64min = std::numeric_limits<std::int64_t>::min();
constexpr auto u64max = std::numeric_limits<std::uint64_t>::max();

} // namespace

TEST(Checked, SumsAndProductsRefuseToWrap)
{
    EXPECT_EQ(checkedAdd(i64max - 1, std::int64_t{1}), i64max);
    EXPECT_EQ(checkedMul(std::int64_t{-3}, std::int64_t{4}), -12);

    using Case = ArithmeticError::Case;
    EXPECT_EQ(failure([] { (void)checkedAdd(i64max, std::int64_t{1}); }), Case::overflow);
    // The product is 2^63, one more than the largest signed 64-bit value.
    EXPECT_EQ(failure([] { (void)checkedMul(i64min, std::int64_t{-1}); }), Case::overflow);
    EXPECT_EQ(failure([] { (void)checkedAdd(u64max, std::uint64_t{1}); }), Case::overflow);
}

TEST(Checked, NarrowingKeepsTheValueOrRefuses)
{
    EXPECT_EQ(narrow<std::int32_t>(std::int64_t{-2147483648}), -2147483648);
    EXPECT_EQ(narrow<std::uint8_t>(255), 255);
    EXPECT_EQ(failure([] { (void)narrow<std::int32_t>(std::int64_t{2147483648}); }), ArithmeticError::Case::outOfRange);
    // A plain cast would turn -1 into the largest unsigned value, and the next line's value into
    // -1.
    EXPECT_EQ(failure([] { (void)narrow<std::uint64_t>(-1); }), ArithmeticError::Case::outOfRange);
    EXPECT_EQ(failure([] { (void)narrow<std::int64_t>(u64max); }), ArithmeticError::Case::outOfRange);
}

TEST(Checked, RoundingFromDoubles)
{
    struct Row {
        double value;
        Rounding rounding;
        std::int64_t expected;
    };
    // The ties show the direction: 2.5 goes to 3, where rounding to even would give 2. The last
    // row is -2^63, which a double holds exactly and which must still be accepted.
    const Row rows[] = {
        {-1.5, Rounding::towardZero, -1},
        {-1.5, Rounding::down, -2},
        {0.1, Rounding::up, 1},
        {2.5, Rounding::nearestAwayFromZero, 3},
        {-2.5, Rounding::nearestAwayFromZero, -3},
        {-9223372036854775808.0, Rounding::towardZero, i64min},
    };
    for (const auto& row : rows)
        EXPECT_EQ(roundTo<std::int64_t>(row.value, row.rounding), row.expected) << row.value;

    using Case = ArithmeticError::Case;
    // This double is 2^63, one past the limit. The limit itself is not a double and converts to
    // this same value, so comparing with the converted limit by <= would let it through.
    EXPECT_EQ(failure([] { (void)roundTo<std::int64_t>(9223372036854775808.0, Rounding::down); }), Case::outOfRange);
    // The range applies to the rounded value: -0.5 rounded down is -1 and refused, but toward zero
    // it is 0 and fits.
    EXPECT_EQ(failure([] { (void)roundTo<std::uint32_t>(-0.5, Rounding::down); }), Case::outOfRange);
    EXPECT_EQ(roundTo<std::uint32_t>(-0.5, Rounding::towardZero), 0u);
    EXPECT_EQ(failure([] { (void)roundTo<std::int64_t>(std::nan(""), Rounding::up); }), Case::notFinite);
    // Infinity is reported as notFinite, not as outOfRange.
    EXPECT_EQ(failure([] { (void)roundTo<std::int64_t>(-INFINITY, Rounding::up); }), Case::notFinite);
}
