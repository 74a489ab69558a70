#pragma once

#include "base/Clock.h"
#include "kit/people/CardOutcome.h"
#include "kit/people/Person.h"

#include <QString>
#include <QStringView>

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

/// Small rules that several people-list operations share.
namespace plivok::PeopleRules {

/// Whole seconds since 1970, the fraction cut toward zero.
[[nodiscard]] inline std::int64_t seconds(WallTime now)
{
    return std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
}

/// `born` lies more than `tolerance` seconds after `now`. A sum that overflows lies after any birth.
[[nodiscard]] inline bool bornAfter(std::int64_t born, WallTime now, std::int64_t tolerance)
{
    std::int64_t limit = 0;
    if (__builtin_add_overflow(seconds(now), tolerance, &limit))
        return false;
    return born > limit;
}

/// `born` lies at most `window` seconds before `now`; a difference that overflows is out of it.
[[nodiscard]] inline bool bornWithin(std::int64_t born, WallTime now, std::int64_t window)
{
    std::int64_t age = 0;
    if (__builtin_sub_overflow(seconds(now), born, &age))
        return false;
    return age <= window;
}

[[nodiscard]] inline bool isOpen(const Person& person)
{
    return person.state == Person::State::waiting || person.state == Person::State::added;
}

/// How many entries carry an id that an entry before them carries too.
[[nodiscard]] std::size_t sharedIds(const std::vector<Person>& list);
[[nodiscard]] QString skeleton(QStringView name);
[[nodiscard]] QString foldedHandle(QStringView handle);
/// The skeleton of the name and the folded @name, without the empty text.
[[nodiscard]] std::set<QString> forms(QStringView name, const std::optional<QString>& handle);
[[nodiscard]] std::set<QString> forms(const Person& person);
/// Two posts differ when only one is present, or both are and are unequal.
[[nodiscard]] inline bool differ(const std::optional<QString>& a, const std::optional<QString>& b)
{
    return a != b;
}
/// Sorts in place keeping the order of equal items. Lists here are short; this avoids the standard
/// library's temporary buffers.
template <class T, class Less>
void stableSort(std::vector<T>& items, Less less)
{
    for (std::size_t i = 1; i < items.size(); ++i) {
        for (std::size_t j = i; j > 0 && less(items[j], items[j - 1]); --j)
            std::swap(items[j], items[j - 1]);
    }
}

/// 32 random bytes in base64url.
[[nodiscard]] QString randomPost();
/// The card as an entry keeps it: no proof, no seed, and the given name.
[[nodiscard]] DeviceCard stored(DeviceCard card, QString name);
/// What a known entry that has just taken a newer card comes to: a waiting one is added, an asking one
/// stays updated, and an added one is renewed when its post changed (with a post of ours made if it had
/// none). Changes `entry` to match.
[[nodiscard]] CardOutcome afterNewCard(Person& entry, const std::optional<QString>& oldPost,
                                       const std::optional<QString>& newPost, WallTime now);

} // namespace plivok::PeopleRules
