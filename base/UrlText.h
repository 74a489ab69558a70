#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

namespace plivok {

/// A URL kept exactly as it was written. Servers' addresses are signed and compared as text, so this
/// type never normalises: no case folding, no default ports, no re-encoding. Its parts are read from
/// the text as RFC 3986 splits it, and they are given as written (percent escapes left in), except
/// where a method says it decodes.
class UrlText {
public:
    struct QueryItem {
        QString name;
        std::optional<QString> value; ///< nothing when the item has no "="
        friend bool operator==(const QueryItem&, const QueryItem&) = default;
    };

    /// The URL when `text` is a URI reference made only of the characters a URL may hold, with every
    /// "%" starting an escape and a port, when there is one, of digits below 65536. Nothing otherwise.
    [[nodiscard]] static std::optional<UrlText> parse(QStringView text);

    /// The empty text, which names nothing; only a placeholder for records being filled.
    UrlText() = default;

    [[nodiscard]] const QString& text() const { return text_; }

    [[nodiscard]] std::optional<QString> scheme() const;
    /// The user information before "@" in the authority, with its password if any.
    [[nodiscard]] std::optional<QString> userInfo() const;
    /// The host without the brackets of an IPv6 literal; nothing when the URL has no authority.
    [[nodiscard]] std::optional<QString> host() const;
    [[nodiscard]] std::optional<std::uint16_t> port() const;
    [[nodiscard]] QString path() const;
    /// Present, perhaps empty, when the text holds "?".
    [[nodiscard]] std::optional<QString> query() const;
    /// Present, perhaps empty, when the text holds "#".
    [[nodiscard]] std::optional<QString> fragment() const;
    /// The query split at "&" and "=", names and values percent-decoded as UTF-8; "+" stays "+".
    [[nodiscard]] std::vector<QueryItem> queryItems() const;
    /// The first item named exactly `name`, when it has a value.
    [[nodiscard]] std::optional<QString> queryValue(QStringView name) const;

    /// True when the scheme is "https" in any case and a host is given.
    [[nodiscard]] bool isHttps() const;

    /// The same scheme and authority with `path` in place of the path and no query or fragment.
    /// Characters a path may not hold are percent-encoded.
    [[nodiscard]] UrlText replacingPath(QStringView path) const;

    /// Equal when written alike, character for character.
    friend bool operator==(const UrlText& a, const UrlText& b) { return a.text_ == b.text_; }

private:
    struct Span {
        qsizetype start = -1; ///< -1: the part is absent
        qsizetype length = 0;
    };

    [[nodiscard]] std::optional<QString> piece(Span span) const;

    QString text_;
    Span scheme_, authority_, userInfo_, host_, port_, path_, query_, fragment_;
};

} // namespace plivok
