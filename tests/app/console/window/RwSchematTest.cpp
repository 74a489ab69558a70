/*
 * Feeds RwSchemat::prefersDark a setting bare, wrapped once and wrapped twice, and checks that
 * only the number 1 counts as dark.
 */
#include "app/console/window/RwSchemat.h"

#include <QDBusVariant>

#include <gtest/gtest.h>

namespace plivok {
namespace {

// The portal's values: 0 no preference, 1 dark, 2 light.
TEST(RwSchemat, OnlyAnExplicitWishForDarkMakesItDark)
{
    // Calls can be nested: wrapped(wrapped(1u)) is a QDBusVariant inside another, and both layers
    // must come off before the 1 can be compared.
    const auto wrapped = [](const QVariant& value) { return QVariant::fromValue(QDBusVariant(value)); };
    const struct {
        const char* what;
        QVariant value;
        bool dark;
    } cases[] = {
        {"dark, twice wrapped", wrapped(wrapped(1u)), true},
        {"dark, once wrapped", wrapped(1u), true},
        {"dark, bare", QVariant(1u), true},
        {"light", wrapped(wrapped(2u)), false},
        {"no preference", wrapped(wrapped(0u)), false},
        {"a text", wrapped(QStringLiteral("dark")), false},
        {"nothing", QVariant(), false},
    };
    for (const auto& row : cases)
        EXPECT_EQ(RwSchemat::prefersDark(row.value), row.dark) << row.what;
}

} // namespace
} // namespace plivok
