#pragma once

#include <memory>

struct evp_pkey_st;

namespace plivok::detail {

/// Owns one of the library's key objects, which wipes its private part when freed.
struct PkeyFree {
    void operator()(evp_pkey_st* key) const noexcept;
};
using PkeyHandle = std::unique_ptr<evp_pkey_st, PkeyFree>;

} // namespace plivok::detail
