/*
 * Shapes text passed to and from the coding tools: splits lines, titles a session, adds attachment
 * paths to a prompt, cleans terminal output and recognises UUIDs. The functions stand alone,
 * except that `sessionName` builds on `lines` and `trimmedBlanks`.
 */
#include "agents/SessionText.h"

#include "base/Strings.h"
#include "base/Text.h"

#include <QRegularExpression>

namespace plivok::SessionText {

namespace {

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == 0x0B || u == 0x0C || u == u'\r' || u == 0x85 || u == 0x2028 || u == 0x2029;
}

} // namespace

QString trimmedBlanks(QStringView text)
{
    const auto isBlank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype start = 0, end = text.size();
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.sliced(start, end - start).toString();
}

QStringList lines(QStringView text)
{
    QStringList found;
    qsizetype start = 0;
    // Runs one past the end, so that a last line without a break is still collected.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLineBreak(text[i]))
            continue;
        if (i > start)
            found.push_back(text.sliced(start, i - start).toString());
        if (i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    return found;
}

QString sessionName(QStringView prompt)
{
    const auto all = lines(prompt);
    QString line = all.isEmpty() ? QString() : trimmedBlanks(all.front());
    line = Text::removingControlCharacters(line);
    qsizetype lead = 0;
    // Strips any mix of dashes and spaces: "- - fix" becomes "fix". A first line of "---" leaves
    // nothing and gives the fallback title, even when more text follows.
    while (lead < line.size() && (line[lead] == u'-' || line[lead] == u' '))
        ++lead;
    line.remove(0, lead);
    if (line.isEmpty())
        return tx("Z iPhone'a");
    // 48 graphemes stay whole; 49 are cut to 47 plus the ellipsis. Trimming after the cut avoids a
    // blank before the ellipsis.
    if (Text::graphemeCount(line) >= 49)
        return trimmedBlanks(Text::cutToGraphemes(line, 47)) + QChar(0x2026);
    return line;
}

QString promptWithAttachments(const QString& prompt, const std::vector<std::filesystem::path>& attachments)
{
    if (attachments.empty())
        return prompt;
    QStringList listed;
    for (const auto& file : attachments)
        listed.push_back(QStringLiteral("- ") + QString::fromStdString(file.string()));
    return tx("%@\n\nZałączniki z iPhone'a (przez Plivok):\n%@", prompt, listed.join(u'\n'));
}

QString stripTerminalCodes(QString output)
{
    static const QRegularExpression commands(QStringLiteral("\x1B\\][^\x07\x1B]*(\x07|\x1B\\\\)"));
    static const QRegularExpression colours(QStringLiteral("\x1B\\[[0-9;]*m"));
    static const QRegularExpression controls(QStringLiteral("\x1B\\[[0-9;?]*[ -/]*[@-~]"));
    static const QRegularExpression escapes(QStringLiteral("\x1B[@-_]"));
    // The order matters. `controls` also matches colour codes and would break a line at each, so
    // `colours` goes first: ESC[32mok gives "ok", ESC[2Jok a line break and "ok". `escapes` goes
    // last, because it would take just the ESC[ and leave the parameters as text.
    output.replace(commands, QString());
    output.replace(colours, QString());
    output.replace(controls, QStringLiteral("\n"));
    output.replace(escapes, QString());
    return output;
}

} // namespace plivok::SessionText

namespace plivok::SessionText {

bool isUUID(QStringView text)
{
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Groups of 8, 4, 4, 4 and 12 digits put the dashes at 8, 13, 18 and 23: 32 digits and 4
        // dashes make 36.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (dash ? c != u'-' : !hex)
            return false;
    }
    return true;
}

} // namespace plivok::SessionText
