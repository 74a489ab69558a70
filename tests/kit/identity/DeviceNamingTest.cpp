/*
 * Checks how a device gets its displayed name, with three table-driven tests. A proposed name is
 * first cleaned, and then a unique one is picked from the preferred name, the current name and the
 * names already taken. The numbered form, such as "iPhone 2", decides whether a current name may
 * stay. The rows do not depend on one another.
 */
#include "kit/identity/DeviceNaming.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(DeviceNaming, Cleaning)
{
    // The length limit applies before the end is trimmed: 63 x and one blank fill 64 places, so
    // the cut leaves a trailing blank, which is dropped too. A name equal to the default passed
    // beside it counts as no name.
    const std::pair<std::optional<QString>, std::optional<QString>> cases[] = {
        {u"  Telefon\t\tZofii   nowy\n"_s, u"Telefon Zofii nowy"_s},
        {u"A\u200bB\u0007C\u2028D"_s, u"ABC D"_s},
        {u" \t\n "_s, std::nullopt},
        {u" iPhone "_s, std::nullopt},
        {std::nullopt, std::nullopt},
        {QString(63, u'x') + u" yyyyyy"_s, QString(63, u'x')},
        {QString(70, u'z'), QString(64, u'z')},
    };
    for (const auto& [proposed, cleaned] : cases)
        EXPECT_EQ(DeviceNaming::cleaned(proposed, u"iPhone"), cleaned) << proposed.value_or(u"-"_s).toStdString();
}

TEST(DeviceNaming, UniqueNames)
{
    struct Case {
        std::optional<QString> preferred;
        std::optional<QString> current;
        std::set<QString> taken;
        QString name;
    };
    // Without a preferred name, a free current name stays only if it is a numbered form of the
    // base: "iPhone 3" is kept even though "iPhone 2" is free, while "iPhone 02" gives way to
    // "iPhone".
    const Case cases[] = {
        {std::nullopt, std::nullopt, {}, u"iPhone"_s},
        {std::nullopt, std::nullopt, {u"iPhone"_s, u"iPhone 2"_s}, u"iPhone 3"_s},
        {std::nullopt, std::nullopt, {u"iPhone 2"_s}, u"iPhone"_s},
        {std::nullopt, u"iPhone 3"_s, {u"iPhone"_s}, u"iPhone 3"_s},
        {std::nullopt, u"iPhone 3"_s, {u"iPhone"_s, u"iPhone 3"_s}, u"iPhone 2"_s},
        {std::nullopt, u"iPhone 2"_s, {}, u"iPhone 2"_s},
        {u"Telefon"_s, u"iPhone 2"_s, {}, u"Telefon"_s},
        {u"Telefon"_s, u"Stary"_s, {u"Telefon"_s}, u"Telefon 2"_s},
        {std::nullopt, u"iPhone 02"_s, {}, u"iPhone"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeviceNaming::unique(c.preferred, u"iPhone"_s, c.current, c.taken), c.name)
            << c.current.value_or(u"-"_s).toStdString();
}

TEST(DeviceNaming, NumberedForms)
{
    for (const QString& text : {u"iPhone 2"_s, u"iPhone 15"_s, u"iPhone 10"_s})
        EXPECT_TRUE(DeviceNaming::isNumberedForm(text, u"iPhone")) << text.toStdString();
    for (const QString& text : {u"iPhone 1"_s, u"iPhone 0"_s, u"iPhone 02"_s, u"iPhone +2"_s, u"iPhone 2a"_s,
                                u"iPhone  2"_s, u"iPhone"_s, u"iPhone "_s, u"iPhone2"_s})
        EXPECT_FALSE(DeviceNaming::isNumberedForm(text, u"iPhone")) << text.toStdString();
}

} // namespace
} // namespace plivok
