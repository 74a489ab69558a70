#pragma once

#include <QString>

#include <cstddef>

namespace plivok {

/// Overwrites memory that held a secret, in a way the compiler does not leave out.
void wipeSecret(void* data, std::size_t size) noexcept;
/// Overwrites the characters of `text` where this string is their only holder, then empties it. Where Qt
/// shares them with another string, that one keeps them: they are not this string's to change.
void wipeSecret(QString& text) noexcept;

} // namespace plivok
