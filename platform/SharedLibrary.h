#pragma once

#include <stdexcept>
#include <string>

namespace plivok {

/// Why a library opened at run time cannot be used.
class LibraryError : public std::runtime_error {
public:
    enum class Kind {
        missing,    ///< the library is not installed, or one it needs is not
        incomplete, ///< it lacks a function that is called here: a version too old
    };

    LibraryError(Kind kind, const std::string& detail);

    [[nodiscard]] Kind kind() const { return kind_; }

private:
    Kind kind_;
};

/// A shared library opened by its versioned name when its first user needs it, rather than by the
/// dynamic loader before the program starts: a library that only some work uses then costs the start
/// of the program nothing. Once opened it stays in the process, since libraries with a global set-up
/// cannot be unloaded safely; opening it again is cheap.
class SharedLibrary {
public:
    /// Opens `soname` ("libcurl.so.4"), binding every symbol now. Throws LibraryError.
    explicit SharedLibrary(const char* soname);

    /// Sets `function` to the library's function `name`. Throws LibraryError when there is none.
    template <class Function>
    void bind(Function*& function, const char* name) const
    {
        function = reinterpret_cast<Function*>(address(name));
    }

    /// The address of `name`, or null when the library has no such symbol.
    [[nodiscard]] void* find(const char* name) const;

private:
    [[nodiscard]] void* address(const char* name) const;

    std::string soname_;
    void* handle_;
};

} // namespace plivok
