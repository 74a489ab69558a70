#pragma once

#include "kit/model/ItemKind.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace plivok {

/// Why copying an item out of the phone's photo library failed, when it is a reason the owner can do
/// something about; any other failure is left to the caller's general words.
class ExportFailure {
public:
    enum class Case {
        offline, ///< the item has to come over the network, and there is none
        cloud,   ///< fetching it from the photo cloud failed for another reason
        gone,    ///< the item no longer exists
        noSpace, ///< there is no room for the copy
    };

    /// An error as the phone's system reports it: a domain, a number, and the error underneath, if any.
    struct Error {
        QString domain;
        std::int64_t code = 0;
        std::shared_ptr<const Error> cause;
    };

    /// The domains that tell these failures, as the phone's system names them.
    static constexpr auto photosDomain = "PHPhotosErrorDomain";
    static constexpr auto cloudDomain = "CloudPhotoLibraryErrorDomain";
    static constexpr auto urlDomain = "NSURLErrorDomain";
    static constexpr auto fileDomain = "NSCocoaErrorDomain";
    static constexpr auto posixDomain = "NSPOSIXErrorDomain";
    /// How many errors of a chain are looked at, the outermost first.
    static constexpr int chainLength = 5;

    explicit ExportFailure(Case which) : which_(which) {}

    /// The error and those underneath it, the outermost first, at most `chainLength` of them.
    [[nodiscard]] static std::vector<const Error*> chain(const Error& error);
    /// The reason told by the error or the errors underneath it; `fromCloud` says the item was being
    /// fetched from the photo cloud. Nothing when the error is of no kind known here.
    [[nodiscard]] static std::optional<ExportFailure> of(const Error& error, bool fromCloud);

    [[nodiscard]] Case which() const { return which_; }
    /// The owner's sentence for an item of this kind: photos and videos have their own, the rest are files.
    [[nodiscard]] QString text(ItemKind kind) const;

    friend bool operator==(const ExportFailure&, const ExportFailure&) = default;

private:
    Case which_;
};

} // namespace plivok
