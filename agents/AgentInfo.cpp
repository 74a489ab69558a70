/*
 * Turns a coding tool's printed list of runs into AgentInfo values. listing finds the JSON array
 * in the text, then text and integer pick out each field and give an empty optional where the key
 * is absent or holds another type.
 */
#include "agents/AgentInfo.h"

#include <nlohmann/json.hpp>

namespace plivok {

namespace {

std::optional<QString> text(const nlohmann::json& entry, const char* key)
{
    const auto found = entry.find(key);
    // get would throw on another type, so a null or a number ends here as empty.
    if (found == entry.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

std::optional<std::int64_t> integer(const nlohmann::json& entry, const char* key)
{
    const auto found = entry.find(key);
    if (found == entry.end())
        return std::nullopt;
    if (found->is_number_integer())
        return found->get<std::int64_t>();
    if (found->is_number_unsigned() && found->get<std::uint64_t>() <= std::uint64_t(INT64_MAX))
        return std::int64_t(found->get<std::uint64_t>());
    return std::nullopt;
}

} // namespace

std::optional<std::vector<AgentInfo>> AgentInfo::listing(QStringView output)
{
    const auto start = output.indexOf(u'[');
    if (start < 0)
        return std::nullopt;
    const QByteArray bytes = output.sliced(start).toUtf8();
    // With exceptions off, broken JSON, and also text after the closing bracket, comes back as a
    // discarded value.
    const auto parsed = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array())
        return std::nullopt;
    std::vector<AgentInfo> runs;
    for (const auto& entry : parsed) {
        // One entry that is no object voids the whole listing, while [] gives an empty vector.
        if (!entry.is_object())
            return std::nullopt;
        runs.push_back({text(entry, "id"), text(entry, "sessionId"), integer(entry, "pid"), text(entry, "status"),
                        text(entry, "kind")});
    }
    return runs;
}

} // namespace plivok
