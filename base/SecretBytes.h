#pragma once

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace plivok {

/// Bytes of a secret: wiped when they go, never copied without saying so. A moved-from value is empty.
/// Reads as a QByteArrayView wherever an operation takes bytes.
class SecretBytes {
public:
    SecretBytes() = default;
    /// `size` zero bytes, to be filled in place.
    explicit SecretBytes(qsizetype size);
    explicit SecretBytes(QByteArrayView bytes);
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    ~SecretBytes();

    [[nodiscard]] SecretBytes copy() const { return SecretBytes{view()}; }

    [[nodiscard]] std::uint8_t* data() noexcept { return bytes_.get(); }
    [[nodiscard]] const std::uint8_t* data() const noexcept { return bytes_.get(); }
    [[nodiscard]] qsizetype size() const noexcept { return size_; }
    [[nodiscard]] bool empty() const noexcept { return size_ == 0; }
    [[nodiscard]] const std::uint8_t* begin() const noexcept { return data(); }
    [[nodiscard]] const std::uint8_t* end() const noexcept { return data() + size_; }

    [[nodiscard]] std::span<std::uint8_t> span() noexcept { return {data(), std::size_t(size_)}; }
    [[nodiscard]] std::span<const std::uint8_t> span() const noexcept { return {data(), std::size_t(size_)}; }
    [[nodiscard]] QByteArrayView view() const noexcept { return {data(), size_}; }

private:
    void wipe() noexcept;

    std::unique_ptr<std::uint8_t[]> bytes_;
    qsizetype size_ = 0;
};

} // namespace plivok
