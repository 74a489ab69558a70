#include "platform/SharedLibrary.h"

#include <dlfcn.h>

namespace plivok {

namespace {

std::string lastError()
{
    // The loader keeps its last error for each thread apart, so no other thread's call overwrites it.
    const char* error = ::dlerror(); // NOLINT(concurrency-mt-unsafe)
    return error ? std::string(error) : std::string("unknown");
}

} // namespace

LibraryError::LibraryError(Kind kind, const std::string& detail) : std::runtime_error(detail), kind_(kind) {}

SharedLibrary::SharedLibrary(const char* soname) : soname_(soname), handle_(::dlopen(soname, RTLD_NOW | RTLD_LOCAL))
{
    // Local: its symbols never stand in for those of another library of the same name.
    if (!handle_)
        throw LibraryError(LibraryError::Kind::missing, lastError());
}

void* SharedLibrary::address(const char* name) const
{
    ::dlerror(); // NOLINT(concurrency-mt-unsafe): the loader's error is kept per thread
    void* found = ::dlsym(handle_, name);
    if (!found)
        throw LibraryError(LibraryError::Kind::incomplete, soname_ + " has no " + name + ": " + lastError());
    return found;
}

void* SharedLibrary::find(const char* name) const
{
    return ::dlsym(handle_, name);
}

} // namespace plivok
