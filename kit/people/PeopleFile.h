#pragma once

#include "base/Json.h"
#include "kit/people/People.h"

#include <QString>

#include <filesystem>

namespace plivok {

/// The people file, "people.json": the contacts that the shared store does not hold whole. Written
/// only whole and owner-only; a file that cannot be read is left as it is.
class PeopleFile {
public:
    /// The outcome of reading: a list (empty when there is no file), or the reason it does not read:
    /// "odczyt" when the bytes cannot be read, "format" when they are not a people list.
    struct Loaded {
        enum class Case { people, unreadable };
        Case which = Case::people;
        People people;
        QString reason;

        friend bool operator==(const Loaded&, const Loaded&) = default;
    };

    /// Compact, dates as seconds since 2001.
    [[nodiscard]] static Json::Options options();

    /// Never throws: every failure is an unreadable outcome.
    [[nodiscard]] static Loaded load(const std::filesystem::path& file);
    /// Throws JsonError when the list cannot be written, PrivateFileError when the file cannot.
    static void save(const People& people, const std::filesystem::path& file);
};

} // namespace plivok
