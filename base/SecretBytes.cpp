/*
 * Keeps a heap buffer and its length together: constructors fill the pair, moves hand both over,
 * and wipe() runs before an owned buffer is let go.
 */
#include "base/SecretBytes.h"

#include "base/SecretWipe.h"

#include <algorithm>
#include <utility>

namespace plivok {

SecretBytes::SecretBytes(qsizetype size)
    : bytes_(size > 0 ? new std::uint8_t[size]() : nullptr), size_(std::max<qsizetype>(size, 0))
{
}

SecretBytes::SecretBytes(QByteArrayView bytes) : SecretBytes(bytes.size())
{
    std::copy_n(reinterpret_cast<const std::uint8_t*>(bytes.data()), size_, data());
}

// Zeroing the other size matters: a defaulted move would leave it a length beside a null pointer.
SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : bytes_(std::move(other.bytes_)), size_(std::exchange(other.size_, 0))
{
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept
{
    if (this != &other) {
        // Assigning the pointer first would free the old bytes unwiped.
        wipe();
        bytes_ = std::move(other.bytes_);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

SecretBytes::~SecretBytes()
{
    wipe();
}

void SecretBytes::wipe() noexcept
{
    if (bytes_)
        wipeSecret(bytes_.get(), std::size_t(size_));
    bytes_.reset();
    size_ = 0;
}

} // namespace plivok
