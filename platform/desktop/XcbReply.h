#pragma once

#include <cstdlib>

namespace plivok {

/// An xcb reply, which the caller owns and frees with free(); none when the request failed.
template <class T>
struct XcbReply {
    T* value = nullptr;
    explicit XcbReply(T* value) : value(value) {}
    ~XcbReply() { std::free(value); }
    XcbReply(const XcbReply&) = delete;
    XcbReply& operator=(const XcbReply&) = delete;
    T* operator->() const { return value; }
    explicit operator bool() const { return value != nullptr; }
};

} // namespace plivok
