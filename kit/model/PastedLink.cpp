/*
 * Tells whether a pasted text is one web address and splits it for display. QUrl judges validity,
 * scheme and host, while the shown parts are cut by position from the trimmed text.
 */
#include "kit/model/PastedLink.h"

#include "base/Text.h"

#include <algorithm>

namespace plivok {

std::optional<PastedLink> PastedLink::of(QStringView text)
{
    const QString trimmed = Text::trimmed(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    for (const char32_t c : trimmed.toUcs4())
        if (Text::isWhitespace(c))
            return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if ((scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return std::nullopt;

    // Host and rest come from the text itself: the parsed form would lower the host's case and
    // re-encode the path.
    const qsizetype start = scheme.size() + 1;
    // sliced needs its range inside the text, hence the cap on the length.
    if (trimmed.sliced(start, std::min<qsizetype>(2, trimmed.size() - start)) != u"//")
        return std::nullopt;
    qsizetype end = start + 2;
    while (end < trimmed.size() && trimmed[end] != u'/' && trimmed[end] != u'?' && trimmed[end] != u'#')
        ++end;
    QStringView authority = QStringView(trimmed).sliced(start + 2, end - start - 2);
    authority = authority.sliced(authority.lastIndexOf(u'@') + 1);
    QStringView host = authority;
    // A bracketed IPv6 address has colons of its own, so it ends at "]".
    if (authority.startsWith(u'[')) {
        host = authority.first(authority.indexOf(u']') + 1);
    } else if (const qsizetype colon = authority.lastIndexOf(u':'); colon >= 0) {
        host = authority.first(colon);
    }
    if (host.isEmpty())
        return std::nullopt;
    if (host.startsWith(u"www."))
        host = host.sliced(4);

    QString rest = trimmed.sliced(end);
    // "/docs/" is shown as "/docs", but "/?q=a/" stays whole.
    if (rest.endsWith(u'/') && !rest.contains(u'?') && !rest.contains(u'#'))
        rest.chop(1);
    return PastedLink{host.toString(), std::move(rest), url};
}

} // namespace plivok
