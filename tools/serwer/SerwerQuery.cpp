/*
 * Turns the text of a request into checked values and builds the JSON of a refusal. queryOf cuts
 * the query from the raw target, canonicalPairs decodes it and takes it only if encoding it again
 * gives the same text, and valueOf searches the pairs that result. Nothing here keeps state
 * between calls.
 */
#include "tools/serwer/SerwerQuery.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

#include <QByteArray>

namespace plivok::SerwerQuery {

std::string refusal(const char* code)
{
    return nlohmann::json{{"blad", code}}.dump();
}

std::string headerOf(const httplib::Request& request, const char* name)
{
    return request.has_header(name) ? request.get_header_value(name) : std::string();
}

std::optional<std::int64_t> digits(const std::string& text, std::size_t longest)
{
    // Up to 18 digits the sum cannot overflow int64; a larger `longest` would lose that guarantee.
    // Leading zeros pass, so "007" gives 7, while "+7" gives nothing.
    if (text.empty() || text.size() > longest)
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<ReruvuQuery> canonicalPairs(const std::string& text)
{
    ReruvuQuery pairs;
    if (text.empty())
        return pairs;
    // "a=b&" ends in an empty piece without "=", so the whole text is turned down; "a=" gets past
    // this step with an empty value.
    for (const auto& piece : QByteArray::fromStdString(text).split('&')) {
        const auto equals = piece.indexOf('=');
        if (equals < 0)
            return std::nullopt;
        pairs.emplace_back(QString::fromUtf8(QByteArray::fromPercentEncoding(piece.left(equals))),
                           QString::fromUtf8(QByteArray::fromPercentEncoding(piece.mid(equals + 1))));
    }
    if (canonicalQuery(pairs).toStdString() != text)
        return std::nullopt;
    return pairs;
}

ReruvuQuery queryOf(const httplib::Request& request)
{
    // The raw target is read because canonicalPairs has to compare the text as it was sent, before
    // any decoding.
    const auto question = request.target.find('?');
    return canonicalPairs(question == std::string::npos ? std::string() : request.target.substr(question + 1))
        .value_or(ReruvuQuery{});
}

std::string valueOf(const ReruvuQuery& query, const char* name)
{
    for (const auto& [key, value] : query)
        if (key == QLatin1StringView(name))
            return value.toStdString();
    return {};
}

} // namespace plivok::SerwerQuery
