#pragma once

#include <QString>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <span>

namespace plivok {

/// A parcel the receiver could not take for a reason of its own device, not of the parcel.
class ReceiveError : public std::exception {
public:
    enum class Case {
        noSpace, ///< the staging volume would keep less than the reserve
    };

    explicit ReceiveError(Case which) noexcept : which_(which) {}
    [[nodiscard]] Case which() const noexcept { return which_; }
    [[nodiscard]] const char* what() const noexcept override { return "parcel: not enough space"; }

    friend bool operator==(const ReceiveError& a, const ReceiveError& b) { return a.which_ == b.which_; }

private:
    Case which_;
};

/// The words through which the receiver tells its owner of trouble. The owner tells them apart by
/// comparing with these same functions, so each has this one source and reaches it unchanged.
struct ReceiverText {
    /// Not a sentence: the mailbox is gone, and the owner sets up a new one.
    static constexpr const char* mailboxGone = "skrzynka";

    [[nodiscard]] static QString damagedParcel();
    [[nodiscard]] static QString receiveFailed();
    [[nodiscard]] static QString noSpace();
};

/// Room on the volume that will hold a parcel.
struct ReceiveSpace {
    /// Kept free besides the parcel, as the local link keeps it.
    static constexpr std::int64_t reserve = 100'000'000;

    /// Free bytes of the volume that holds `path`, or of its nearest existing ancestor; nothing when
    /// it cannot be told.
    [[nodiscard]] static std::optional<std::int64_t> volumeFree(const std::filesystem::path& path);

    /// Throws ReceiveError noSpace unless `free` holds every object, the largest once more for the file it
    /// becomes, and the reserve. Space that cannot be measured refuses nothing; sizes so large that their
    /// sum cannot be counted refuse the parcel.
    static void check(std::optional<std::int64_t> free, std::span<const std::int64_t> sizes);
};

} // namespace plivok
