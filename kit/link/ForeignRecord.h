#pragma once

#include "base/Json.h"

namespace plivok {

/// A record of another component carried through the local link untouched: any JSON object, written
/// back exactly as it was read. The link neither builds nor checks it.
struct ForeignRecord {
    Json::Value value = Json::Value::object();

    friend bool operator==(const ForeignRecord&, const ForeignRecord&) = default;
};

template <>
struct Json::Codec<ForeignRecord> {
    static ForeignRecord read(const Value& value, Reader& reader)
    {
        if (!value.is_object())
            reader.fail(JsonError::Case::wrongType, QStringLiteral("expected an object"));
        return ForeignRecord{value};
    }
    static Value write(const ForeignRecord& item, const Writer&) { return item.value; }
};

} // namespace plivok
