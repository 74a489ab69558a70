/*
 * Reads a caught error by rethrowing it and letting typed handlers pick the answer. Network
 * failures first become a number through code; isTransient and message both test that number
 * against offlineCodes, so a network failure that counts as worth retrying is also the one that
 * gets the offline text. logReason puts the same number in the log.
 */
#include "kit/parcels/SendFailure.h"

#include "base/ReadableFile.h"
#include "base/Strings.h"
#include "kit/parcels/ParcelSenderError.h"
#include "kit/relay/RelayAPIError.h"
#include "platform/HttpError.h"

#include <typeinfo>

#include <cxxabi.h>

namespace plivok {

namespace {

// The numbers other devices of the system use for the same failures, so that logs read alike.
constexpr int notConnected = -1009;
constexpr int connectionLost = -1005;
constexpr int timedOut = -1001;
constexpr int cannotFindHost = -1003;
constexpr int cannotConnect = -1004;
constexpr int dnsFailed = -1006;
constexpr int roamingOff = -1018;
constexpr int dataNotAllowed = -1020;

// The transport's own numbers for a name that does not resolve and a host that does not answer.
constexpr int curlResolveProxy = 5;
constexpr int curlResolveHost = 6;
constexpr int curlConnect = 7;

// Gives the bare class name for the log, such as JsonError for plivok::JsonError. If demangling
// fails, the raw type name is used.
QString typeName(const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    QString name = QString::fromUtf8(status == 0 && demangled ? demangled : type.name());
    // The demangler allocates this buffer with malloc, so it is released with free, and only after
    // its text was copied into the QString. Free accepts the null that a failure leaves.
    std::free(demangled);
    return name.section(QStringLiteral("::"), -1);
}

} // namespace

const std::set<int>& SendFailure::offlineCodes()
{
    static const std::set<int> codes{notConnected,  connectionLost, timedOut,   cannotFindHost,
                                     cannotConnect, dnsFailed,      roamingOff, dataNotAllowed};
    return codes;
}

int SendFailure::code(const HttpError& error)
{
    switch (error.code()) {
    case HttpError::Code::offline:
        // Only offline is split further by the transport's number: 6 becomes -1003, 5 becomes
        // -1006, 7 becomes -1004 and anything else -1009. All four are in offlineCodes, so the
        // split changes the logged number but neither the retry nor the owner's text.
        switch (error.transportCode()) {
        case curlResolveHost:
            return cannotFindHost;
        case curlResolveProxy:
            return dnsFailed;
        case curlConnect:
            return cannotConnect;
        default:
            return notConnected;
        }
    case HttpError::Code::connectionLost:
        return connectionLost;
    case HttpError::Code::timedOut:
        return timedOut;
    // The numbers from here on lie outside offlineCodes, so these failures do not count as
    // transient.
    case HttpError::Code::tls:
        return -1200;
    case HttpError::Code::tooLarge:
        return -1103;
    case HttpError::Code::badRequest:
        return -1000;
    case HttpError::Code::badResponse:
        return -1011;
    case HttpError::Code::file:
        return -3000;
    case HttpError::Code::cancelled:
        return -999;
    case HttpError::Code::other:
        break;
    }
    return -1;
}

bool SendFailure::isTransient(std::exception_ptr error)
{
    try {
        std::rethrow_exception(std::move(error));
    } catch (const HttpError& failure) {
        return offlineCodes().contains(code(failure));
    } catch (const RelayAPIError& refusal) {
        // Only these two refusals are worth repeating; another case, such as boxFull, counts as
        // final.
        return refusal.which() == RelayAPIError::Case::server || refusal.which() == RelayAPIError::Case::rateLimited;
    } catch (...) {
        return false;
    }
}

std::optional<QString> SendFailure::message(std::exception_ptr error)
{
    try {
        std::rethrow_exception(std::move(error));
    } catch (const HttpError& failure) {
        // A timeout, -1001, gets the offline text; a number outside the set falls through to the
        // nullopt at the end.
        if (offlineCodes().contains(code(failure)))
            return offlineText();
    } catch (const ParcelSenderError& refusal) {
        switch (refusal.which()) {
        case ParcelSenderError::Case::cannotReceive:
            return tx("Nie odbiera przez internet");
        case ParcelSenderError::Case::tooManyFiles:
            return tx("Najwyżej 100 plików naraz.");
        case ParcelSenderError::Case::tooLarge:
            return tx("Razem najwyżej 2 GB.");
        case ParcelSenderError::Case::recipientGone:
            return tx("Odbiorca już nie przyjmuje paczek od Ciebie.");
        case ParcelSenderError::Case::changed:
            return tx("Plik zmienił się w trakcie wysyłania. Wyślij go jeszcze raz.");
        // Has no words of its own, so the caller's are used.
        case ParcelSenderError::Case::noSources:
            break;
        }
    } catch (const RelayAPIError& refusal) {
        if (refusal.which() == RelayAPIError::Case::boxFull)
            return tx("Skrzynka odbiorcy jest pełna.");
    } catch (const NotAFileError&) {
        return tx("Wysłać można tylko pliki i foldery.");
    } catch (...) {
    }
    return std::nullopt;
}

QString SendFailure::logReason(std::exception_ptr error)
{
    try {
        std::rethrow_exception(std::move(error));
    } catch (const HttpError& failure) {
        return QStringLiteral("sieć ") + QString::number(code(failure));
    } catch (const RelayAPIError& refusal) {
        // A server refusal adds the HTTP status, as in (503). A status refusal adds the relay's
        // code too, or a dash when there is none, as in (404, -).
        QString reason = QStringLiteral("serwer ") + QString::fromUtf8(RelayAPIError::caseName(refusal.which()));
        if (refusal.which() == RelayAPIError::Case::server)
            reason += u'(' + QString::number(refusal.httpStatus()) + u')';
        else if (refusal.which() == RelayAPIError::Case::status)
            reason += u'(' + QString::number(refusal.httpStatus()) + QStringLiteral(", ")
                      + refusal.code().value_or(QStringLiteral("-")) + u')';
        return reason;
    } catch (const ParcelSenderError& refusal) {
        return QStringLiteral("paczka ") + QString::fromUtf8(refusal.name());
    } catch (const std::exception& other) {
        // On a reference to a polymorphic class typeid gives the thrown object's own type, so the
        // log names the derived class and not std::exception.
        return typeName(typeid(other));
    } catch (...) {
        return QStringLiteral("nieznany");
    }
}

QString SendFailure::offlineText()
{
    return tx("Brak internetu. Spróbuj, gdy będzie zasięg.");
}

} // namespace plivok
