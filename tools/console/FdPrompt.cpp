/*
 * Answers a prompt with one line, read byte by byte off the main thread so that nothing past the
 * newline is taken from later prompts.
 */
#include "tools/console/FdPrompt.h"

#include "base/Await.h"

#include <unistd.h>

namespace plivok {

Task<std::optional<SecretBytes>> FdPrompt::ask(Ask, QString)
{
    if (fd_ < 0)
        co_return std::nullopt;
    co_return co_await offThread([fd = fd_]() -> std::optional<SecretBytes> {
        QByteArray line;
        char c = 0;
        while (::read(fd, &c, 1) == 1) {
            if (c == '\n')
                return SecretBytes(line);
            line.append(c);
        }
        return std::nullopt;
    });
}

} // namespace plivok
