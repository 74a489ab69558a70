/*
 * Words errno values and closes written files, reading errno straight after the close.
 */
#include "base/SystemError.h"

#include <cerrno>
#include <system_error>

#include <unistd.h>

namespace plivok {

QString systemErrorText(int code)
{
    return QString::fromStdString(std::generic_category().message(code));
}

int closeWritten(int fd)
{
    // Never closed again after EINTR, as the number may already belong to another file.
    if (::close(fd) == 0 || errno == EINTR)
        return 0;
    return errno;
}

} // namespace plivok
