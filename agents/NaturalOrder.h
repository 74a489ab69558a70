#pragma once

#include <QStringView>

#include <unicode/coll.h>

#include <memory>

namespace plivok {

/// Names in the order a file manager lists them: runs of digits by their value, so "app2" comes before
/// "app10", and letters without regard to their case. Also under the C locale, where Qt's own collator
/// falls back to comparing code points.
class NaturalOrder {
public:
    NaturalOrder();
    ~NaturalOrder();
    NaturalOrder(const NaturalOrder&) = delete;
    NaturalOrder& operator=(const NaturalOrder&) = delete;

    /// Negative, zero or positive as `a` sorts before, together with or after `b`.
    [[nodiscard]] int compare(QStringView a, QStringView b) const;

private:
    std::unique_ptr<icu::Collator> collator_;
};

} // namespace plivok
