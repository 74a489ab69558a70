/*
 * Finds sample answers among the JSON files of a folder and keeps, per endpoint, a chosen variant
 * and a change for the answers. fixture reads a file by its name; lookUp lists the folder and
 * reads the candidates through fixture until one holds the wanted text. The two maps are guarded
 * by lock_, while the file reads take no lock, as folder_ stays the same after construction.
 */
#include "tools/serwer/SerwerSamples.h"

#include "base/PrivateFile.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <vector>

namespace plivok {

namespace {

using Doc = SerwerSamples::Doc;

/// Whether any text inside a record is exactly `wanted`: how a look-up finds its sample.
bool holds(const Doc& value, const std::string& wanted)
{
    // Compares whole values: {"konto": "ab"} holds "ab", but not "a" and not the key "konto".
    if (value.is_string())
        return value.get<std::string>() == wanted;
    if (value.is_structured())
        for (const auto& inner : value)
            if (holds(inner, wanted))
                return true;
    return false;
}

} // namespace

std::optional<Doc> SerwerSamples::fixture(const std::string& endpoint, const std::string& variant) const
{
    // Keeps "/" and "." out of the file name: a variant such as "../x" is passed over and the
    // plain sample is read.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_-]+$"));
    std::vector<std::string> names;
    if (!variant.empty() && safe.match(QString::fromStdString(variant)).hasMatch())
        names.push_back(endpoint + "-" + variant + ".json");
    // The plain file comes second, so a variant whose file is missing or does not parse falls back
    // to it.
    names.push_back(endpoint + ".json");
    for (const auto& name : names)
        if (const auto text = PrivateFile::read(folder_ / name)) {
            Doc record = Doc::parse(text->toStdString(), nullptr, false);
            if (!record.is_discarded())
                return record;
        }
    return std::nullopt;
}

std::optional<Doc> SerwerSamples::lookUp(const std::string& endpoint, const std::string& wanted) const
{
    // An empty text would match the first sample that has any empty string in it.
    if (wanted.empty())
        return std::nullopt;
    std::vector<std::string> names;
    std::error_code failed;
    for (const auto& file : std::filesystem::directory_iterator(folder_, failed)) {
        const auto name = file.path().filename().string();
        if (name == endpoint + ".json" || (name.starts_with(endpoint + "-") && name.ends_with(".json")))
            names.push_back(name.substr(0, name.size() - 5));
    }
    // Directory order is unspecified; sorted, "teraz" comes before "teraz-24h", and the same
    // record wins each time.
    std::ranges::sort(names);
    for (const auto& name : names)
        if (auto record = fixture(name, {}); record && holds(*record, wanted))
            return record;
    return std::nullopt;
}

void SerwerSamples::use(const std::string& endpoint, const std::string& variant)
{
    const std::lock_guard hold(lock_);
    if (variant.empty())
        variants_.erase(endpoint);
    else
        variants_[endpoint] = variant;
}

std::optional<std::string> SerwerSamples::variantFor(const std::string& endpoint) const
{
    const std::lock_guard hold(lock_);
    if (const auto chosen = variants_.find(endpoint); chosen != variants_.end())
        return chosen->second;
    return std::nullopt;
}

void SerwerSamples::seed(const std::string& endpoint, std::function<void(Doc& record)> change)
{
    const std::lock_guard hold(lock_);
    seeds_[endpoint] = std::move(change);
}

void SerwerSamples::applySeed(const std::string& endpoint, Doc& record) const
{
    // The change runs with lock_ held and the mutex is not recursive, so it must not call use,
    // variantFor, seed or applySeed on this object.
    const std::lock_guard hold(lock_);
    if (const auto seeded = seeds_.find(endpoint); seeded != seeds_.end())
        seeded->second(record);
}

} // namespace plivok
