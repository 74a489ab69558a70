/*
 * Builds the inputs that the capsule tests pass to the store and the keeper: a real file in a
 * staging folder, and the header and term that go with it.
 */
#pragma once

#include "kit/model/CapsuleTerm.h"
#include "kit/model/ItemHeader.h"
#include "tests/support/TempHome.h"

#include <QString>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace plivok::test {

/// A file of its own staging folder, as the roads hand items over.
inline std::filesystem::path staged(const std::string& content, const std::string& name = "zdjecie.jpg")
{
    const auto folder = freshFolder("staging");
    std::ofstream(folder / name) << content;
    return folder / name;
}

inline std::string contentOf(const std::filesystem::path& file)
{
    // A file that cannot be opened reads as an empty string instead of throwing, so a missing file
    // shows up as wrong content.
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline ItemHeader header(const QString& name, std::uint64_t size = 1)
{
    // The size is what the caller says, not the staged file's length.
    ItemHeader made;
    made.name = name;
    made.kind = ItemKind::photo;
    made.size = size;
    return made;
}

inline CapsuleTerm term(const QString& id, std::int64_t index, std::int64_t count, std::optional<double> at = {},
                        bool sit = false)
{
    CapsuleTerm made;
    made.capsule = id;
    made.index = index;
    made.count = count;
    made.at = at;
    made.sit = sit;
    return made;
}

} // namespace plivok::test
