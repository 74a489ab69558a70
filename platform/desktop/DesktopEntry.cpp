#include "platform/desktop/DesktopEntry.h"

#include "base/PrivateFile.h"
#include "platform/desktop/DesktopError.h"

namespace plivok {

namespace {

bool hasControl(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

QString checked(const QString& word, const std::filesystem::path& context)
{
    if (hasControl(word))
        throw DesktopError(DesktopError::Case::unfitPath, context);
    return word;
}

QString pathText(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

} // namespace

QString DesktopEntry::quoteArgument(const QString& word)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = word.isEmpty();
    for (const QChar c : word)
        quote = quote || reserved.contains(c);
    QString out;
    if (quote)
        out += u'"';
    for (const QChar c : word) {
        if (quote && (c == u'"' || c == u'`' || c == u'$' || c == u'\\'))
            out += u'\\';
        out += c;
        if (c == u'%')
            out += u'%';
    }
    if (quote)
        out += u'"';
    return out;
}

QString DesktopEntry::escapeValue(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u' ' && i == 0)
            out += QStringLiteral("\\s");
        else
            out += c;
    }
    return out;
}

QByteArray DesktopEntry::render() const
{
    QStringList words{quoteArgument(checked(pathText(program), program))};
    for (const auto& argument : arguments)
        words << quoteArgument(checked(argument, program));
    if (!fieldCode.isEmpty())
        words << fieldCode;

    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\n");
    text += QStringLiteral("Name=%1\n").arg(escapeValue(name));
    text += QStringLiteral("Exec=%1\n").arg(escapeValue(words.join(u' ')));
    if (!icon.empty())
        text += QStringLiteral("Icon=%1\n").arg(escapeValue(checked(pathText(icon), icon)));
    text += QStringLiteral("Terminal=false\n");
    if (!mimeTypes.isEmpty())
        text += QStringLiteral("MimeType=%1;\n").arg(escapeValue(mimeTypes.join(u';')));
    if (noDisplay)
        text += QStringLiteral("NoDisplay=true\n");
    for (const auto& [key, value] : extra)
        text += key + u'=' + escapeValue(value) + u'\n';
    return text.toUtf8();
}

std::optional<QString> DesktopEntry::value(const QByteArray& bytes, const QString& key)
{
    bool inGroup = false;
    for (const auto& raw : QString::fromUtf8(bytes).split(u'\n')) {
        const auto line = raw.trimmed();
        if (line.startsWith(u'[')) {
            inGroup = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inGroup || line.startsWith(u'#'))
            continue;
        const auto equals = line.indexOf(u'=');
        if (equals < 0 || line.left(equals).trimmed() != key)
            continue;
        const auto escaped = line.mid(equals + 1).trimmed();
        QString out;
        for (qsizetype i = 0; i < escaped.size(); ++i) {
            if (escaped[i] != u'\\' || i + 1 == escaped.size()) {
                out += escaped[i];
                continue;
            }
            switch (escaped[++i].unicode()) {
            case 's':
                out += u' ';
                break;
            case 'n':
                out += u'\n';
                break;
            case 't':
                out += u'\t';
                break;
            case 'r':
                out += u'\r';
                break;
            default:
                out += escaped[i];
            }
        }
        return out;
    }
    return std::nullopt;
}

void DesktopEntry::write(const QByteArray& bytes, const std::filesystem::path& target)
{
    try {
        PrivateFile::write(bytes, target);
    } catch (const PrivateFileError& error) {
        throw DesktopError(DesktopError::Case::write, target, error.code());
    }
}

} // namespace plivok
