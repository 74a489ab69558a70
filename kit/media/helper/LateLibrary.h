#pragma once

#include "platform/SharedLibrary.h"

#include <atomic>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

namespace plivok {

/// Codec libraries that only some files need, opened together at the first call of any of their functions
/// rather than by the loader at every start of the helper: with all they bring, loading them took longer
/// than cleaning a hundred photos.
class LateLibraries {
public:
    LateLibraries(std::initializer_list<const char*> sonames) : sonames_(sonames) {}

    /// The function `name` of the first library that has it. Throws LibraryError when one cannot be
    /// opened or none has it; a later call tries again.
    [[nodiscard]] void* address(const char* name) const
    {
        std::call_once(opened_, [this] {
            std::vector<SharedLibrary> libraries;
            for (const char* soname : sonames_)
                libraries.emplace_back(soname);
            libraries_ = std::move(libraries);
        });
        for (const auto& library : libraries_)
            if (void* found = library.find(name))
                return found;
        throw LibraryError(LibraryError::Kind::incomplete, std::string("no codec library has ") + name);
    }

private:
    std::vector<const char*> sonames_;
    mutable std::once_flag opened_;
    mutable std::vector<SharedLibrary> libraries_;
};

/// A function of late libraries, found at its first call. Named as the library's own function, it stands
/// in for it in the file that declares it.
template <class Signature>
class Late;
template <class Result, class... Arguments>
class Late<Result(Arguments...)> {
public:
    Late(const LateLibraries& libraries, const char* name) : libraries_(libraries), name_(name) {}
    Result operator()(Arguments... arguments) const
    {
        auto* function = function_.load(std::memory_order_acquire);
        if (function == nullptr) {
            function = reinterpret_cast<Result (*)(Arguments...)>(libraries_.address(name_));
            function_.store(function, std::memory_order_release);
        }
        return function(arguments...);
    }

private:
    const LateLibraries& libraries_;
    const char* name_;
    mutable std::atomic<Result (*)(Arguments...)> function_{nullptr};
};

} // namespace plivok

/// Declares `name` as the late function of that name in `libraries`, with the library's own signature.
// clang-format off
#define PLIVOK_LATE(libraries, name) const ::plivok::Late<decltype(::name)> name{libraries, #name}
// clang-format on
