#include "platform/desktop/DesktopIntegration.h"

#include "base/PrivateFile.h"
#include "platform/desktop/DesktopEntry.h"

#include <QStringList>

namespace plivok {

namespace fs = std::filesystem;

DesktopIntegration::DesktopIntegration(fs::path dataHome, fs::path configHome)
    : dataHome_(std::move(dataHome)), configHome_(std::move(configHome))
{
}

fs::path DesktopIntegration::entryFile() const
{
    return dataHome_ / "applications" / entryName;
}

fs::path DesktopIntegration::handlerList() const
{
    return configHome_ / "mimeapps.list";
}

QByteArray DesktopIntegration::withDefault(const QByteArray& list, const QString& group, const QString& key,
                                           const QString& value)
{
    auto lines = QString::fromUtf8(list).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const auto header = u'[' + group + u']';
    const auto entry = key + u'=' + value;
    qsizetype start = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].trimmed() == header) {
            start = i;
            break;
        }
    if (start < 0) {
        lines << header << entry;
        return (lines.join(u'\n') + u'\n').toUtf8();
    }
    qsizetype end = start + 1;
    while (end < lines.size() && !lines[end].trimmed().startsWith(u'['))
        ++end;
    for (qsizetype i = start + 1; i < end; ++i) {
        const auto equals = lines[i].indexOf(u'=');
        if (equals > 0 && lines[i].left(equals).trimmed() == key) {
            lines[i] = entry;
            return (lines.join(u'\n') + u'\n').toUtf8();
        }
    }
    // After the group's last setting, before any blank lines that part it from the next group.
    qsizetype at = end;
    while (at > start + 1 && lines[at - 1].trimmed().isEmpty())
        --at;
    lines.insert(at, entry);
    return (lines.join(u'\n') + u'\n').toUtf8();
}

void DesktopIntegration::install(const AppBundle& bundle) const
{
    DesktopEntry entry;
    entry.name = QStringLiteral("Plivok");
    entry.program = bundle.program();
    entry.fieldCode = QStringLiteral("%u");
    entry.icon = bundle.icon();
    entry.mimeTypes = {QString::fromLatin1(linkType)};
    entry.extra = {{QStringLiteral("Categories"), QStringLiteral("Network;FileTransfer;")},
                   {QStringLiteral("StartupNotify"), QStringLiteral("false")}};
    DesktopEntry::write(entry.render(), entryFile());

    const auto list = PrivateFile::read(handlerList()).value_or(QByteArray{});
    DesktopEntry::write(withDefault(list, QStringLiteral("Default Applications"), QString::fromLatin1(linkType),
                                    QString::fromLatin1(entryName)),
                        handlerList());
}

} // namespace plivok
