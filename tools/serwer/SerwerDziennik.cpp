/*
 * Serves the audit log as JSON, either filtered and newest first or as a page of the chain in
 * stored order. Both forms start from served(), which applies the armed faults to a copy of the
 * log, so the head and the entries in one answer come from the same altered view.
 */
#include "tools/serwer/SerwerDziennik.h"

#include "base/Base64Url.h"
#include "kit/console/ReruvuLog.h"

#include <QString>

#include <algorithm>
#include <span>

namespace plivok::SerwerDziennik {

using SerwerQuery::digits;
using SerwerQuery::refusal;
using SerwerQuery::valueOf;

SerwerQuery::Answer answer(const Doc& state, const Doc& person, const std::string& path, const ReruvuQuery& query,
                           const Context& context)
{
    const auto rights = SerwerStan::rights(person["rola"].get<std::string>());
    const auto right = rights.find("dziennik");
    if (right == rights.end())
        return {403, refusal("rola")};
    // Any other value of the right still lets the person in, but only to entries whose kto is that
    // person's own key id.
    const bool whole = *right == "tak";
    const Doc entries = served(state, context);
    Doc page = {{"wpisy", Doc::array()}};
    // The head is the last entry left after the faults, whatever filter follows; it is absent when
    // nothing is left.
    if (!entries.empty())
        page["glowa"] = {{"n", entries.back()["n"]},
                         {"skrot", entries.back()["skrot"]},
                         {"podpis_serwera", entries.back()["podpis_serwera"]}};
    if (path == "/v1/dziennik/lancuch") {
        if (!whole)
            return {403, refusal("rola")}; // the chain shows everyone's entries
        const auto from = digits(valueOf(query, "od"));
        if (!from)
            return {400, refusal("zle")};
        for (const auto& entry : entries)
            if (entry["n"].get<std::int64_t>() >= *from && std::int64_t(page["wpisy"].size()) < context.page)
                page["wpisy"].push_back(entry);
        return {200, page.dump()};
    }
    const auto most = digits(valueOf(query, "ile"), 4).value_or(200);
    const auto kind = valueOf(query, "rodzaj");
    // Counts matches past the limit too: with 250 matching entries and a limit of 200, wpisy holds
    // the newest 200 and ile says 250.
    std::int64_t matching = 0;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const Doc content = Doc::parse((*it)["tresc"].get<std::string>(), nullptr, false);
        if (!content.is_object() || (!kind.empty() && content.value("rodzaj", "") != kind)
            || (!whole && content.value("kto", "") != person["klucz_id"].get<std::string>()))
            continue;
        if (++matching <= most)
            page["wpisy"].push_back(*it);
    }
    page["ile"] = matching;
    return {200, page.dump()};
}

Doc served(const Doc& state, const Context& context)
{
    Doc entries = state["dziennik"];
    const auto& faults = context.faults;
    if (faults.rewritten)
        for (auto& entry : entries)
            if (entry["n"] == *faults.rewritten) {
                // Changed and signed anew, as someone holding the server's key would: only the chain shows it.
                Doc content = Doc::parse(entry["tresc"].get<std::string>(), nullptr, false);
                content["tekst"] = content.value("tekst", "") + " (przepisany)";
                const auto tresc = QString::fromStdString(content.dump());
                // The entry keeps its poprzedni, so its own hash and signature fit, while the
                // entry after it still names the old hash.
                const auto skrot = reruvuLogHash(QString::fromStdString(entry["poprzedni"].get<std::string>()), tresc);
                entry["tresc"] = tresc.toStdString();
                entry["skrot"] = skrot.toStdString();
                entry["podpis_serwera"] =
                    Base64Url::encode(std::span<const std::uint8_t>(context.key.sign(reruvuEntryStatement(skrot))))
                        .toStdString();
            }
    const auto cut = std::min<std::int64_t>(faults.cutBy, std::int64_t(entries.size()));
    entries.erase(entries.begin(), entries.begin() + cut);
    // Measured after the cut, so the two can't remove more than there is: of 10 entries with cutBy
    // 4 and shortenedBy 8, the cut leaves 6 and all 6 go.
    const auto shortened = std::min<std::int64_t>(faults.shortenedBy, std::int64_t(entries.size()));
    entries.erase(entries.end() - shortened, entries.end());
    return entries;
}

} // namespace plivok::SerwerDziennik
