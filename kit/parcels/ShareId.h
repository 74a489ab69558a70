#pragma once

#include <QStringView>

#include <algorithm>

namespace plivok {

/// A share or delivery id as the relay makes them: 16 bytes in unpadded base64url, 22 characters. Only
/// such names ever become folder names.
[[nodiscard]] inline bool isShareId(QStringView id)
{
    return id.size() == 22 && std::ranges::all_of(id, [](QChar c) {
               const char16_t u = c.unicode();
               return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-'
                      || u == '_';
           });
}

} // namespace plivok
