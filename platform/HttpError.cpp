/*
 * Builds the error text once, at construction, from the code's name and the detail, so what()
 * reads like "badRequest: a negative limit". The code and the transport's number are kept apart
 * for callers to branch on.
 */
#include "platform/HttpError.h"

namespace plivok {

HttpError::HttpError(Code code, const QString& detail, int transportCode)
    : std::runtime_error(QStringLiteral("%1: %2").arg(QLatin1String(name(code)), detail).toStdString()),
      code_(code),
      transportCode_(transportCode)
{
}

const char* HttpError::name(Code code) noexcept
{
    // There is no default label, so a compiler that warns about switches can point out a newly
    // added code; until it has a case, it reads as "other".
    switch (code) {
    case Code::offline:
        return "offline";
    case Code::connectionLost:
        return "connectionLost";
    case Code::timedOut:
        return "timedOut";
    case Code::tls:
        return "tls";
    case Code::tooLarge:
        return "tooLarge";
    case Code::badRequest:
        return "badRequest";
    case Code::badResponse:
        return "badResponse";
    case Code::file:
        return "file";
    case Code::cancelled:
        return "cancelled";
    case Code::other:
        break;
    }
    return "other";
}

} // namespace plivok
