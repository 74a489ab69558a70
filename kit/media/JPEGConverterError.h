#pragma once

#include <stdexcept>

namespace plivok {

/// A HEIF photo whose JPEG could not be written; nothing of it is left behind.
class JPEGConverterError : public std::runtime_error {
public:
    enum class Reason { writeFailed };
    explicit JPEGConverterError(Reason reason) : std::runtime_error("writeFailed"), reason_(reason) {}
    [[nodiscard]] Reason reason() const { return reason_; }

private:
    Reason reason_;
};

} // namespace plivok
