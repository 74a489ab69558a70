#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace plivok {

/// One web link that a pasted text is made of, split for showing: the host without a leading "www."
/// and the rest, both as written. Pure; any thread.
struct PastedLink {
    QString host;
    /// Path, query and fragment; a lone final "/" left out when there is neither query nor fragment.
    QString rest;
    QUrl url;

    /// Nothing unless the text, trimmed, is one http or https address with a host.
    [[nodiscard]] static std::optional<PastedLink> of(QStringView text);

    friend bool operator==(const PastedLink&, const PastedLink&) = default;
};

} // namespace plivok
