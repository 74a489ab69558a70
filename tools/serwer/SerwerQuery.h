#pragma once

#include "kit/console/ReruvuSigning.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace httplib {
struct Request;
} // namespace httplib

namespace plivok {

/// What the stand-in console server reads of a request's text, and the one shape of its answers.
namespace SerwerQuery {

/// An answer before it is signed.
struct Answer {
    int status = 200;
    std::string body;
    /// False only where a console server says nothing that it vouches for: the login of a key it does not
    /// know, which the console reads as the server not knowing this computer.
    bool signedAnswer = true;
};

/// The body of a refusal: {"blad": code}.
[[nodiscard]] std::string refusal(const char* code);
/// The header's value; empty when it is absent.
[[nodiscard]] std::string headerOf(const httplib::Request& request, const char* name);
/// A decimal number of at most `longest` digits and nothing else.
[[nodiscard]] std::optional<std::int64_t> digits(const std::string& text, std::size_t longest = 18);
/// The query's pairs, if the text is their canonical form: what the client signed is then exactly what came.
[[nodiscard]] std::optional<ReruvuQuery> canonicalPairs(const std::string& text);
/// The request's query pairs; none when its query is not in the canonical form.
[[nodiscard]] ReruvuQuery queryOf(const httplib::Request& request);
/// The value of the first pair of that name; empty when there is none.
[[nodiscard]] std::string valueOf(const ReruvuQuery& query, const char* name);

} // namespace SerwerQuery

} // namespace plivok
