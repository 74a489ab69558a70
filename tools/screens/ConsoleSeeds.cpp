#include "tools/screens/ConsoleSeeds.h"

#include "base/PrivateFile.h"
#include "tools/serwer/StandInSerwer.h"

#include <QJsonDocument>

#include <chrono>
#include <filesystem>
#include <map>

namespace plivok::screens {

namespace {

using Doc = SerwerStan::Doc;

double now()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Throws when the file cannot be read, so a misspelt sample name in a scene stops the seeding.
Doc sample(const std::string& name)
{
    const auto text = PrivateFile::read(std::filesystem::path(PLIVOK_SERWER_FIXTURES) / (name + ".json"));
    if (!text)
        throw std::runtime_error("no sample answer " + name);
    return Doc::parse(text->toStdString());
}

Doc docOf(const QVariant& value)
{
    return Doc::parse(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact).toStdString());
}

/// Every current series (a member "teraz", "seria" or "seria_p95" that holds points) loses the values of `count` of
/// them in its middle.
void punchGaps(Doc& record, int count)
{
    if (record.is_object()) {
        for (auto& [name, value] : record.items())
            if ((name == "teraz" || name == "seria" || name == "seria_p95") && value.is_array() && !value.empty()
                && value.front().is_array()) {
                const auto size = std::ptrdiff_t(value.size());
                // With 10 points and a count of 4, points 3 to 6 lose their values; with 20 points
                // and a count of 30, all 20 do. The points stay in place, only their second
                // element becomes null.
                const auto from = std::max<std::ptrdiff_t>(0, size / 2 - count / 2);
                for (auto i = from; i < std::min(size, from + count); ++i)
                    value[std::size_t(i)][1] = nullptr;
            } else {
                // A member with one of these names that holds no points is searched like any
                // other.
                punchGaps(value, count);
            }
    } else if (record.is_array()) {
        for (auto& value : record)
            punchGaps(value, count);
    }
}

} // namespace

void seedRecords(StandInSerwer& server, const QVariantMap& state)
{
    std::map<std::string, std::vector<std::function<void(Doc&)>>> changes;
    const auto rekordy = state.value(QStringLiteral("rekordy")).toMap();
    for (auto it = rekordy.begin(); it != rekordy.end(); ++it) {
        auto& list = changes[it.key().toStdString()];
        // In a merge patch a null deletes the member, and an array replaces the old one whole.
        if (it.value().typeId() == QMetaType::QString)
            list.push_back([other = sample(it.value().toString().toStdString())](Doc& record) { record = other; });
        else
            list.push_back([patch = docOf(it.value())](Doc& record) { record.merge_patch(patch); });
    }
    if (state.contains(QStringLiteral("certyfikat"))) {
        // 6.5 days lie 561600 seconds ahead of now, and -3.2 days 276480 seconds behind it.
        const double at = now() + state.value(QStringLiteral("certyfikat")).toDouble() * 86400;
        changes["maszyna"].push_back([at](Doc& record) { record["certyfikat"] = at; });
    }
    if (const int gap = state.value(QStringLiteral("przerwa")).toInt(); gap > 0)
        for (const char* read : {"teraz", "ruch", "maszyna"})
            changes[read].push_back([gap](Doc& record) { punchGaps(record, gap); });
    for (auto& [read, list] : changes)
        server.seed(read, [list = std::move(list)](Doc& record) {
            for (const auto& change : list)
                change(record);
        });
}

} // namespace plivok::screens
