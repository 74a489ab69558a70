/*
 * Checks two lookups keyed by the kind of a report: the label shown for it, which follows the
 * bound language, and the key of the reason first offered for its sender.
 */
#include "app/console/moderation/RwReportKinds.h"

#include "base/Language.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

// Matching is exact, so a capital letter or a leading blank makes a kind unknown. Unknown kinds
// get the label "Inne" and the reason "regulamin" instead of failing.
TEST(RwReportKinds, EachKindHasItsLabelAndTheReasonFirstOfferedToItsSender)
{
    Language::Binding bound{Language::pl};
    const struct {
        QString rodzaj, label, reason;
    } cases[] = {
        {"podszywanie", "Podszywanie", "regulamin"},
        {"spam", "Spam", "regulamin"},
        {"nekanie", "Nękanie", "regulamin"},
        {"child", "Wykorzystywanie dziecka", "regulamin"},
        {"harm", "Groźby albo nękanie", "grozby"},
        {"intimate", "Nagie zdjęcia bez zgody", "nagie"},
        {"fraud", "Oszustwo albo wirus", "oszustwo"},
        {"other", "Coś innego nielegalnego", "regulamin"},
        // Keys are taken exactly as the server sends them.
        {"", "Inne", "regulamin"},
        {"Spam", "Inne", "regulamin"},
        {"Harm", "Inne", "regulamin"},
        {" fraud", "Inne", "regulamin"},
        {"inne", "Inne", "regulamin"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(rwReportKindLabel(row.rodzaj), row.label) << row.rodzaj.toStdString();
        EXPECT_EQ(rwSenderReasonKey(row.rodzaj), row.reason) << row.rodzaj.toStdString();
    }
}

TEST(RwReportKinds, LabelsFollowTheInterfaceLanguage)
{
    Language::Binding bound{Language::en};
    EXPECT_EQ(rwReportKindLabel("child"), "Child exploitation");
    EXPECT_EQ(rwReportKindLabel("x"), "Other");
    // The two kinds overlap in meaning, and a shared label would leave a moderator unable to tell
    // them apart.
    EXPECT_NE(rwReportKindLabel("nekanie"), rwReportKindLabel("harm"));
}

} // namespace
} // namespace plivok
