/*
 * Reads waiting commands so that one bad row does not cost the others. The header binds the key
 * "polecenia" twice: once for the commands, once for `LeftOut`, which repeats each row's read and
 * labels those that throw. Both go through `Czekajace`, so they apply the same id check.
 */
#include "kit/console/RwPolecenie.h"

#include "kit/console/RwPolecenia.h"

#include <algorithm>

namespace plivok {

bool RwPolecenie::isSafeId(QStringView id)
{
    // Explicit ASCII ranges, because `QChar::isLetter` would also accept letters such as "ł".
    const auto safe = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-'
               || u == u'_';
    };
    // `all_of` holds for an empty range, so emptiness needs its own test.
    return !id.isEmpty() && std::ranges::all_of(id, safe);
}

RwPolecenie RwPolecenie::Czekajace::read(const Json::Value& value, Json::Reader& reader) const
{
    auto polecenie = Json::Codec<RwPolecenie>::read(value, reader);
    if (!isSafeId(polecenie.id)) {
        auto step = reader.enter("id");
        reader.fail(JsonError::Case::corrupted,
                    QStringLiteral("a command id of other than letters, digits, \"-\" and \"_\""));
    }
    return polecenie;
}

Json::Value RwPolecenie::Czekajace::write(const RwPolecenie& polecenie, const Json::Writer& writer) const
{
    return Json::Codec<RwPolecenie>::write(polecenie, writer);
}

std::vector<QString> RwPolecenia::LeftOut::readField(const Json::Value* value, Json::Reader& reader) const
{
    std::vector<QString> left;
    if (!value || !value->is_array())
        return left;
    for (std::size_t i = 0; i < value->size(); ++i) {
        const Json::Value& item = (*value)[i];
        if (item.is_null())
            continue;
        try {
            auto step = reader.enter(i);
            (void)RwPolecenie::Czekajace{}.read(item, reader);
        } catch (const JsonError&) {
            // The id as sent goes into a log line: only printable characters, and not too many of them.
            QString id;
            if (item.is_object() && item.contains("id") && item["id"].is_string())
                for (const QChar c : QString::fromStdString(item["id"].get<std::string>()).left(64))
                    id.append(c.isPrint() ? c : QChar(u'?'));
            // Places count from one: a row at index 2 without a usable id becomes "#3".
            left.push_back(id.isEmpty() ? QStringLiteral("#%1").arg(i + 1) : id);
        }
    }
    return left;
}

} // namespace plivok
