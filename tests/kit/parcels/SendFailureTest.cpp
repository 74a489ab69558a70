/*
 * Checks how a failed send is judged, worded for the user and named in the log. Each test builds a
 * table of exceptions with the expected answer, wraps them as exception pointers and hands them
 * one by one to a static method of SendFailure. The three answers are independent: a tooLarge
 * parcel is not transient, yet has both a message and a log reason.
 */
#include "kit/parcels/SendFailure.h"

#include "base/Language.h"
#include "base/ReadableFile.h"

#include "kit/parcels/ParcelSenderError.h"
#include "kit/relay/RelayAPIError.h"
#include "platform/HttpError.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

using Api = RelayAPIError::Case;
using Sender = ParcelSenderError::Case;

template <class E>
std::exception_ptr of(E error)
{
    // The pointer is made from the static type E, so each error has to come in as its concrete
    // class; passed as a base reference it would be sliced to that base.
    return std::make_exception_ptr(std::move(error));
}

TEST(SendFailure, OnlyTheNetworkServersAndRateLimitsAreTransient)
{
    // Network errors are not transient as a group: cancelled and tls are false beside offline,
    // connectionLost and timedOut. Among server errors, 500 and 599 probe both ends of the range,
    // while status 400 stays false.
    const std::pair<std::exception_ptr, bool> cases[] = {
        {of(HttpError(HttpError::Code::offline, "x", 6)), true},
        {of(HttpError(HttpError::Code::connectionLost, "x")), true},
        {of(HttpError(HttpError::Code::timedOut, "x")), true},
        {of(HttpError(HttpError::Code::cancelled, "x")), false},
        {of(HttpError(HttpError::Code::tls, "x")), false},
        {of(RelayAPIError::server(500)), true},
        {of(RelayAPIError::server(599)), true},
        {of(RelayAPIError(Api::rateLimited)), true},
        {of(RelayAPIError(Api::notFound)), false},
        {of(RelayAPIError::status(400, QString("bad"))), false},
        {of(ParcelSenderError(Sender::tooLarge)), false},
        {of(std::runtime_error("x")), false},
    };
    for (const auto& [error, transient] : cases)
        EXPECT_EQ(SendFailure::isTransient(error), transient) << SendFailure::logReason(error).toStdString();
}

TEST(SendFailure, WordsWhatItKnowsAndLeavesTheRest)
{
    // An expected nullopt means SendFailure has no wording of its own for that error and leaves
    // the choice to the caller.
    const std::pair<std::exception_ptr, std::optional<QString>> cases[] = {
        {of(HttpError(HttpError::Code::offline, "x")), "Brak internetu. Spróbuj, gdy będzie zasięg."},
        {of(HttpError(HttpError::Code::badResponse, "x")), std::nullopt},
        {of(ParcelSenderError(Sender::cannotReceive)), "Nie odbiera przez internet"},
        {of(ParcelSenderError(Sender::tooManyFiles)), "Najwyżej 100 plików naraz."},
        {of(ParcelSenderError(Sender::tooLarge)), "Razem najwyżej 2 GB."},
        {of(ParcelSenderError(Sender::recipientGone)), "Odbiorca już nie przyjmuje paczek od Ciebie."},
        {of(ParcelSenderError(Sender::changed)), "Plik zmienił się w trakcie wysyłania. Wyślij go jeszcze raz."},
        {of(ParcelSenderError(Sender::noSources)), std::nullopt},
        {of(RelayAPIError(Api::boxFull)), "Skrzynka odbiorcy jest pełna."},
        {of(RelayAPIError(Api::gone)), std::nullopt},
        {of(NotAFileError::of(S_IFIFO, "/x")), "Wysłać można tylko pliki i foldery."},
    };
    // The expected texts are Polish, so the language is bound before the first message is asked
    // for, by a named object that lasts through the loop.
    const Language::Binding polish{Language::pl};
    for (const auto& [error, text] : cases)
        EXPECT_EQ(SendFailure::message(error), text) << SendFailure::logReason(error).toStdString();
}

TEST(SendFailure, GivesShortLogReasons)
{
    // The optional third argument of HttpError changes the reason: offline alone gives -1009,
    // offline with 6 gives -1003. An exception from outside the kit is logged by its bare class
    // name, with no group word before it.
    const std::pair<std::exception_ptr, const char*> cases[] = {
        {of(HttpError(HttpError::Code::offline, "x")), "sieć -1009"},
        {of(HttpError(HttpError::Code::offline, "x", 6)), "sieć -1003"},
        {of(HttpError(HttpError::Code::timedOut, "x")), "sieć -1001"},
        {of(RelayAPIError::server(502)), "serwer server(502)"},
        {of(RelayAPIError::status(403, QString("forbidden"))), "serwer status(403, forbidden)"},
        {of(RelayAPIError(Api::notFound)), "serwer notFound"},
        {of(ParcelSenderError(Sender::tooLarge)), "paczka tooLarge"},
        {of(std::out_of_range("x")), "out_of_range"},
    };
    for (const auto& [error, reason] : cases)
        EXPECT_EQ(SendFailure::logReason(error), QString::fromUtf8(reason));
}

} // namespace
} // namespace plivok
