/*
 * Compares names with an ICU collator built once for `Language::locale()`, and falls back to Qt's
 * case-insensitive comparison when the collator could not be set up or a comparison fails.
 */
#include "agents/NaturalOrder.h"

#include "base/Language.h"

namespace plivok {

NaturalOrder::NaturalOrder()
{
    UErrorCode status = U_ZERO_ERROR;
    collator_.reset(icu::Collator::createInstance(Language::locale(), status));
    if (U_FAILURE(status)) {
        collator_.reset();
        return;
    }
    collator_->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    // Secondary strength ignores case but still tells accents apart: "e" equals "E", not "é".
    collator_->setStrength(icu::Collator::SECONDARY);
    if (U_FAILURE(status))
        collator_.reset();
}

NaturalOrder::~NaturalOrder() = default;

int NaturalOrder::compare(QStringView a, QStringView b) const
{
    if (!collator_)
        return a.compare(b, Qt::CaseInsensitive);
    UErrorCode status = U_ZERO_ERROR;
    const auto order = collator_->compare(reinterpret_cast<const char16_t*>(a.utf16()), int32_t(a.size()),
                                          reinterpret_cast<const char16_t*>(b.utf16()), int32_t(b.size()), status);
    if (U_FAILURE(status))
        return a.compare(b, Qt::CaseInsensitive);
    return order;
}

} // namespace plivok
