/*
 * Keeps the message as UTF-8 too, so what() returns a lasting pointer.
 */
#include "kit/media/CleanError.h"

namespace plivok {

CleanError::CleanError(Kind kind, QString message)
    : kind_(kind), message_(std::move(message)), utf8_(message_.toStdString())
{
}

} // namespace plivok
