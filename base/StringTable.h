#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace plivok {

/// Unicode's plural categories, in their usual order.
enum class Plural : std::uint8_t { zero, one, two, few, many, other };

/// One key's text in one language, UTF-8. A plain text sits in `other` alone; a counted text has one form
/// for each category that the language uses. Absent forms are null.
struct StringForms {
    std::array<const char*, 6> byPlural{};

    [[nodiscard]] const char* form(Plural plural) const { return byPlural[std::size_t(plural)]; }
    [[nodiscard]] bool present() const
    {
        for (const auto* form : byPlural) {
            if (form)
                return true;
        }
        return false;
    }
};

/// One key of the string tables. The key is the Polish text itself, and shows as it is wherever the tables
/// give nothing better.
struct StringEntry {
    const char* key;
    /// The form is chosen by the first "%lld" of the key.
    bool counted;
    StringForms en;
    /// The Polish forms of a counted key, since the key holds one of them alone; or the Polish text shown in
    /// place of a key whose own wording would be untrue here.
    StringForms pl;
};

/// Entries sorted by the bytes of their keys.
using StringTable = std::span<const StringEntry>;

/// The tables compiled into the program from i18n/strings.json.
StringTable compiledStrings();

/// The entry of `key`, or null.
const StringEntry* findString(StringTable table, std::string_view key);

} // namespace plivok
