#pragma once

#include <QByteArray>

#include <filesystem>

namespace plivok {

/// Writes bytes whole into a staging folder, private to the owner, making the folder when missing.
/// False when anything failed; nothing half-written is left under the name.
bool writeStaged(const std::filesystem::path& file, const QByteArray& bytes);

} // namespace plivok
