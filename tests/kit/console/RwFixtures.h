#pragma once

#include "kit/console/RwJson.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>

namespace plivok::test {

/// A sample answer of the console server, as its file holds it.
inline QByteArray rwFixture(const char* name)
{
    QFile file{QStringLiteral(PLIVOK_CONSOLE_FIXTURES "/") + QString::fromUtf8(name)};
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("no sample answer ") + name);
    return file.readAll();
}

/// Read as the console client reads an answer.
template <class T>
T rwDecode(QByteArrayView body)
{
    return Json::fromValue<T>(Json::parse(body, rwJsonOptions()), rwJsonOptions());
}

template <class T>
T rwDecodeFixture(const char* name)
{
    return rwDecode<T>(rwFixture(name));
}

/// A sample answer with one change made to it, read as the client reads it.
template <class T>
T rwDecodeChanged(const char* name, const std::function<void(Json::Value&)>& change)
{
    static std::map<std::string, Json::Value> parsed; // the larger answers take a while to parse
    auto found = parsed.find(name);
    if (found == parsed.end())
        found = parsed.emplace(name, Json::parse(rwFixture(name))).first;
    Json::Value value = found->second;
    change(value);
    return Json::fromValue<T>(value, rwJsonOptions());
}

/// Rows of a table of answers that must not read: `spoil(change)` reads `file`, changed, as T.
template <class T>
auto rwSpoiler(const char* file)
{
    return [file](std::function<void(Json::Value&)> change) -> std::function<void()> {
        return [file, change] { (void)rwDecodeChanged<T>(file, change); };
    };
}

using RwRefusal = std::pair<const char*, std::function<void()>>;

/// Each row fails to read, whatever else reads fine.
inline void expectEachRefused(std::span<const RwRefusal> cases)
{
    for (const auto& [what, decode] : cases)
        EXPECT_THROW(decode(), JsonError) << what;
}

} // namespace plivok::test
