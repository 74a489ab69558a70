#pragma once

#include "base/UrlText.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace plivok {

/// An invitation to use another relay server: "vesmarick://relay?u=<server>&t=<token>".
struct RelayEnrollment {
    /// Always https with a host free of invisible characters; kept exactly as the link wrote it.
    UrlText server;
    /// Never empty; opaque here.
    QString token;

    /// The link in `text`, blanks around it allowed; nothing for anything else.
    [[nodiscard]] static std::optional<RelayEnrollment> fromText(QStringView text);
    /// The first "u" and the first "t" count, in any order; a path and other items are ignored.
    /// Every refusal gives nothing.
    [[nodiscard]] static std::optional<RelayEnrollment> fromLink(const UrlText& link);

    friend bool operator==(const RelayEnrollment&, const RelayEnrollment&) = default;
};

} // namespace plivok
