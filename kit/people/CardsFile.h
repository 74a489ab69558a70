#pragma once

#include "kit/identity/DeviceCard.h"

#include <QByteArrayView>

#include <filesystem>
#include <span>
#include <stdexcept>
#include <vector>

namespace plivok {

/// A file of device cards, read leniently: one broken card never spoils the others.
class CardsFile {
public:
    /// Empty when the file is missing or unreadable.
    [[nodiscard]] static std::vector<DeviceCard> load(const std::filesystem::path& file);
    /// The cards that read, in file order; empty when the bytes are no JSON array.
    [[nodiscard]] static std::vector<DeviceCard> decode(QByteArrayView bytes);
    /// Replaces the file in one step, making its folder when missing. Throws JsonError, or
    /// CardsFileError when the file cannot be written.
    static void save(std::span<const DeviceCard> cards, const std::filesystem::path& file);
};

class CardsFileError : public std::runtime_error {
public:
    enum class Case { write };
    explicit CardsFileError(Case which) : std::runtime_error("the cards file could not be written"), which_(which) {}
    [[nodiscard]] Case which() const { return which_; }

private:
    Case which_;
};

} // namespace plivok
