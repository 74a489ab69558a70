#include "base/SystemError.h"

#include <system_error>

namespace plivok {

QString systemErrorText(int code)
{
    return QString::fromStdString(std::generic_category().message(code));
}

} // namespace plivok
