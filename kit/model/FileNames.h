#pragma once

#include <QString>
#include <QStringView>

#include <filesystem>
#include <functional>

namespace plivok {

/// Names that arrive from outside, made into one harmless file name, and free places for them in a
/// folder. A safe name is never empty, holds no "/", ":" or control character, does not start with a
/// dot or a blank, and fits the 255 bytes a Linux file name may have with room left for the number
/// that `unique` may add.
namespace FileNames {

/// At most this many user-perceived characters.
inline constexpr qsizetype maxCharacters = 180;
/// A file name's limit in UTF-8 bytes.
inline constexpr qsizetype maxBytes = 255;
/// Kept free in a safe name for " 2", " 3", … up to seven digits.
inline constexpr qsizetype numberRoom = 8;

[[nodiscard]] QString safe(QStringView name);

/// A name read back from one of the program's own records names one entry directly in its folder: not
/// empty, no "/" or NUL, neither "." nor "..". Nothing else about it is judged.
[[nodiscard]] bool isOneEntry(QStringView name);

/// The name used when nothing of a name survives.
[[nodiscard]] QString fallback();

/// The first of `name`, "base 2.ext", "base 3.ext", … in `folder` that `taken` reports free. Expects a
/// name that went through safe(); every candidate fits maxBytes.
[[nodiscard]] std::filesystem::path unique(QStringView name, const std::filesystem::path& folder,
                                           const std::function<bool(const std::filesystem::path&)>& taken);

/// The same, where a path is taken when anything is there, a dangling link included. The test is made
/// once per candidate: a caller that needs the name to stay free creates its file at once, without
/// replacing anything.
[[nodiscard]] std::filesystem::path unique(QStringView name, const std::filesystem::path& folder);

} // namespace FileNames

} // namespace plivok
