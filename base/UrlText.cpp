/*
 * Splits a URL into spans over its own text and hands the parts out as slices. parse first checks
 * characters and escapes over the whole text, then moves a cursor from the scheme to the fragment,
 * recording where each part starts and how long it is. The accessors turn a span with a negative
 * start into an absent part. Decoding happens only for query items, which rely on the escapes that
 * parse has checked. replacingPath builds new text and sends it through parse again, so the spans
 * always come from there.
 */
#include "base/UrlText.h"

#include <QByteArray>
#include <QList>

#include <string_view>

namespace plivok {
namespace {

bool isAlpha(char16_t c)
{
    // ASCII only; QChar::isLetter would also accept letters such as "ą".
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isHex(char16_t c)
{
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

/// The characters RFC 3986 lets a URL hold, "%" and the brackets of an IPv6 host apart.
bool isUrlCharacter(char16_t c)
{
    // Unreserved marks, general delimiters, then sub-delimiters.
    constexpr std::u16string_view marks = u"-._~"
                                          u":/?#@"
                                          u"!$&'()*+,;=";
    return isAlpha(c) || isDigit(c) || marks.find(c) != std::u16string_view::npos;
}

// The caller must have checked the digit with isHex: whatever is neither a decimal digit nor a to
// f is taken as A to F.
int hexValue(char16_t c)
{
    if (isDigit(c))
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return c - u'A' + 10;
}

QString percentDecoded(QStringView text)
{
    // Bytes are gathered before decoding because one character may take several escapes: "%C4%85"
    // is "ą" only when both bytes are read together.
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Splitting at "&" and "=" can't cut an escape, as neither is a hex digit, so the two
        // digits are still there.
        if (text[i] == u'%' && i + 2 < text.size()) {
            bytes.append(char(hexValue(text[i + 1].unicode()) * 16 + hexValue(text[i + 2].unicode())));
            i += 2;
        } else {
            bytes.append(char(text[i].unicode())); // parse() admitted ASCII only
        }
    }
    return QString::fromUtf8(bytes);
}

} // namespace

std::optional<UrlText> UrlText::parse(QStringView text)
{
    // Also makes the look at text[0] further down valid.
    if (text.isEmpty())
        return std::nullopt;
    // Square brackets are let through for now; their places are checked once the host is known.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'%') {
            // In "a%4" the "%" is at 1 and 1 + 2 reaches the size 3, so the cut escape is refused
            // before any read past the end.
            if (i + 2 >= text.size() || !isHex(text[i + 1].unicode()) || !isHex(text[i + 2].unicode()))
                return std::nullopt;
            i += 2;
        } else if (!isUrlCharacter(c) && c != u'[' && c != u']') {
            return std::nullopt;
        }
    }

    UrlText url;
    url.text_ = text.toString();
    bool ipLiteral = false;
    const qsizetype size = text.size();
    qsizetype at = 0;

    // A scheme is a letter, then letters, digits, "+", "-" or ".", up to the first ":" before any "/", "?", "#".
    if (isAlpha(text[0].unicode())) {
        qsizetype i = 1;
        while (i < size) {
            const char16_t c = text[i].unicode();
            if (!(isAlpha(c) || isDigit(c) || c == u'+' || c == u'-' || c == u'.'))
                break;
            ++i;
        }
        // Without the ":" the cursor stays at 0, and the letters just passed are read again as
        // part of the path.
        if (i < size && text[i] == u':') {
            url.scheme_ = {0, i};
            at = i + 1;
        }
    }

    if (text.sliced(at).startsWith(u"//")) {
        const qsizetype start = at + 2;
        qsizetype end = start;
        while (end < size && text[end] != u'/' && text[end] != u'?' && text[end] != u'#')
            ++end;
        url.authority_ = {start, end - start};
        const QStringView authority = text.sliced(start, end - start);
        qsizetype hostStart = start;
        // The last "@" ends the user information, so the host never contains one.
        if (const qsizetype sign = authority.lastIndexOf(u'@'); sign >= 0) {
            url.userInfo_ = {start, sign};
            hostStart = start + sign + 1;
        }
        const QStringView hostPort = text.sliced(hostStart, end - hostStart);
        qsizetype portStart = -1;
        if (hostPort.startsWith(u'[')) {
            // For "[::1]:443" this is 4: the host is the 3 characters inside, and the port starts
            // at 4 + 2.
            const qsizetype close = hostPort.indexOf(u']');
            if (close < 0)
                return std::nullopt;
            url.host_ = {hostStart + 1, close - 1};
            ipLiteral = true;
            if (close + 1 < hostPort.size()) {
                if (hostPort[close + 1] != u':')
                    return std::nullopt;
                portStart = hostStart + close + 2;
            }
        } else {
            // The first colon ends the host. A second one would land among the port digits and be
            // refused there.
            const qsizetype colon = hostPort.indexOf(u':');
            url.host_ = {hostStart, colon < 0 ? hostPort.size() : colon};
            if (colon >= 0)
                portStart = hostStart + colon + 1;
        }
        // A colon with nothing after it, as in "h:", is accepted and leaves the port absent.
        if (portStart >= 0 && portStart < end) {
            const QStringView digits = text.sliced(portStart, end - portStart);
            int value = 0;
            for (const QChar c : digits) {
                if (!isDigit(c.unicode()))
                    return std::nullopt;
                value = value * 10 + (c.unicode() - u'0');
                // Checking after each digit keeps the value at 655359 or less, so a long row of
                // digits can't overflow the int.
                if (value > 65535)
                    return std::nullopt;
            }
            url.port_ = {portStart, end - portStart};
        }
        at = end;
    }

    // Brackets belong to an IPv6 host alone.
    const qsizetype open = ipLiteral ? url.host_.start - 1 : -1;
    // The brackets stand just outside the host span. Without an IP literal both positions are -1,
    // which matches no index, so any bracket is refused.
    const qsizetype close = ipLiteral ? url.host_.start + url.host_.length : -1;
    for (qsizetype i = 0; i < size; ++i)
        if ((text[i] == u'[' && i != open) || (text[i] == u']' && i != close))
            return std::nullopt;

    qsizetype pathEnd = at;
    while (pathEnd < size && text[pathEnd] != u'?' && text[pathEnd] != u'#')
        ++pathEnd;
    // Set even when empty, so after parse a path is always present.
    url.path_ = {at, pathEnd - at};
    at = pathEnd;
    if (at < size && text[at] == u'?') {
        qsizetype end = at + 1;
        while (end < size && text[end] != u'#')
            ++end;
        url.query_ = {at + 1, end - at - 1};
        at = end;
    }
    if (at < size && text[at] == u'#') {
        url.fragment_ = {at + 1, size - at - 1};
        // The query scan stops at the first "#", so a second one can only be in the fragment,
        // where the grammar doesn't allow it.
        if (text.sliced(at + 1).contains(u'#'))
            return std::nullopt;
    }
    return url;
}

std::optional<QString> UrlText::piece(Span span) const
{
    if (span.start < 0)
        return std::nullopt;
    return text_.sliced(span.start, span.length);
}

std::optional<QString> UrlText::scheme() const
{
    return piece(scheme_);
}

std::optional<QString> UrlText::userInfo() const
{
    return piece(userInfo_);
}

std::optional<QString> UrlText::host() const
{
    return piece(host_);
}

std::optional<std::uint16_t> UrlText::port() const
{
    if (port_.start < 0)
        return std::nullopt;
    // parse let through only digits up to 65535, so neither the conversion nor the narrowing loses
    // anything.
    return std::uint16_t(text_.sliced(port_.start, port_.length).toUInt());
}

QString UrlText::path() const
{
    return piece(path_).value_or(QString{});
}

std::optional<QString> UrlText::query() const
{
    return piece(query_);
}

std::optional<QString> UrlText::fragment() const
{
    return piece(fragment_);
}

std::vector<UrlText::QueryItem> UrlText::queryItems() const
{
    std::vector<QueryItem> items;
    // The parts below are views into this string, so it must outlive the loop.
    const auto query = this->query();
    if (!query)
        return items;
    // Splitting comes before decoding, so "%26" stays inside a value. "a=b=c" gives the name "a"
    // and the value "b=c".
    for (const QStringView part : QStringView(*query).split(u'&')) {
        const qsizetype equals = part.indexOf(u'=');
        if (equals < 0)
            items.push_back({percentDecoded(part), std::nullopt});
        else
            items.push_back({percentDecoded(part.first(equals)), percentDecoded(part.sliced(equals + 1))});
    }
    return items;
}

std::optional<QString> UrlText::queryValue(QStringView name) const
{
    // The first match decides even without a value: for "a&a=1" the name "a" gives nothing.
    for (auto& item : queryItems())
        if (item.name == name)
            return std::move(item.value);
    return std::nullopt;
}

bool UrlText::isHttps() const
{
    const auto scheme = this->scheme();
    const auto host = this->host();
    return scheme && scheme->compare(u"https", Qt::CaseInsensitive) == 0 && host && !host->isEmpty();
}

UrlText UrlText::replacingPath(QStringView path) const
{
    QString text;
    if (const auto scheme = this->scheme())
        text += *scheme + u':';
    if (authority_.start >= 0)
        text += QStringLiteral("//") + text_.sliced(authority_.start, authority_.length);
    // "%" is not a URL character by isUrlCharacter, so it is encoded as well: "a%20" becomes
    // "a%2520". Pass the path undecorated by escapes.
    for (const char byte : path.toUtf8()) {
        // Going through uint8_t prevents sign extension, which could turn 0xC4 into 0xFFC4.
        const auto c = char16_t(std::uint8_t(byte));
        if (c < 0x80 && isUrlCharacter(c) && c != u'?' && c != u'#')
            text += QChar(c);
        else
            text += u'%' + QString::number(std::uint8_t(byte), 16).toUpper().rightJustified(2, u'0');
    }
    // Empty text doesn't parse, so a reference without scheme and authority given an empty path
    // comes back unchanged.
    auto url = parse(text);
    return url ? *url : *this;
}

} // namespace plivok
