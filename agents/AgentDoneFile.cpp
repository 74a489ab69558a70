/*
 * Each call works on the whole record map: a read that gives nothing or does not decode becomes an
 * empty map, and noteGone is a load, a change and a save, so its callers must keep other writers
 * out between the two.
 */
#include "agents/AgentDoneFile.h"

#include "base/PrivateFile.h"

namespace plivok {

AgentDoneFile::Records AgentDoneFile::load() const
{
    const auto bytes = PrivateFile::read(path_);
    if (!bytes)
        return {};
    try {
        return Json::decode<Records>(*bytes);
    } catch (const JsonError&) {
        return {};
    }
}

void AgentDoneFile::save(const Records& records) const
{
    try {
        PrivateFile::write(Json::encode(records, Json::Options{.sortedKeys = true}), path_);
    } catch (const std::exception&) {
        // The old file stays whole; the next save tries again.
    }
}

void AgentDoneFile::noteGone(const QString& agent, const QString& box, WallTime at) const
{
    Records records = load();
    const auto old = records.find(agent);
    Record record{box, true, std::nullopt, std::nullopt, ReferenceTime::from(at), std::nullopt};
    if (old != records.end()) {
        record.cleaned = old->second.cleaned;
        // With goneAt 1000 on file and a second sighting at 5000, 1000 stays, so a wait counted
        // from it does not start over.
        if (old->second.goneAt)
            record.goneAt = old->second.goneAt;
    }
    records[agent] = record;
    save(records);
}

} // namespace plivok
