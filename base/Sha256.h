#pragma once

#include <QByteArrayView>

#include <array>
#include <cstdint>
#include <memory>

struct evp_md_ctx_st;

namespace plivok {

/// SHA-256, at once or over data that comes in pieces. One object serves one thread at a time.
class Sha256 {
public:
    static constexpr qsizetype size = 32;
    using Digest = std::array<std::uint8_t, size>;

    [[nodiscard]] static Digest hash(QByteArrayView data);

    Sha256();
    Sha256(Sha256&&) noexcept;
    Sha256& operator=(Sha256&&) noexcept;
    ~Sha256();

    Sha256& add(QByteArrayView data);
    /// The digest of everything added since construction or the last finish; starts afresh.
    [[nodiscard]] Digest finish();

private:
    struct Free {
        void operator()(evp_md_ctx_st* context) const noexcept;
    };
    std::unique_ptr<evp_md_ctx_st, Free> context_;
};

} // namespace plivok
