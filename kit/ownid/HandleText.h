#pragma once

#include "base/Clock.h"
#include "kit/ownid/NameCheck.h"

#include <QString>
#include <QStringView>

#include <exception>
#include <optional>

#include <unicode/timezone.h>

namespace plivok {

/// The words of the @name screens in the interface language. Pure; callable from any thread.
namespace HandleText {

/// The status line under the @name field; the empty text while nothing is known.
[[nodiscard]] QString status(const NameCheck& check);
/// The claim or change button's title, naming the @name once the text is one.
[[nodiscard]] QString actionTitle(QStringView typed, const std::optional<QString>& current);
/// Only a free @name that differs from the current one, while nothing else is going on.
[[nodiscard]] bool canSubmit(const NameCheck& check, bool busy, bool held, QStringView typed,
                             const std::optional<QString>& current);
/// The day and month in the interface language's own order and grammatical form.
[[nodiscard]] QString dayText(WallTime date, const icu::TimeZone& zone);
/// The sentence that names the day from which the @name may change again.
[[nodiscard]] QString nextChangeText(WallTime date, const icu::TimeZone& zone);
/// One sentence for any failure of an @name operation; anything unexpected gets the general one.
[[nodiscard]] QString errorText(const std::exception_ptr& error, const std::optional<WallTime>& nextChange,
                                const icu::TimeZone& zone);

} // namespace HandleText

} // namespace plivok
