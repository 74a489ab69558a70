#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>
#include <vector>

namespace plivok {

/// A `.desktop` file of type Application, as launchers, autostart and the handler lists read it.
struct DesktopEntry {
    QString name;
    /// The program and its arguments, each passed on as one word whatever it holds.
    std::filesystem::path program;
    std::vector<QString> arguments;
    /// A field code the launcher fills in after the arguments, such as "%u" for one opened link.
    QString fieldCode;
    std::filesystem::path icon;
    QStringList mimeTypes;
    bool noDisplay = false;
    /// Extra keys written as they are, after the standard ones; values are escaped.
    std::vector<std::pair<QString, QString>> extra;

    /// The file's bytes. Throws DesktopError (`unfitPath`) for a program path or argument holding a
    /// control character, which an Exec line cannot carry.
    [[nodiscard]] QByteArray render() const;

    /// One word of an Exec line: quoted where it holds a reserved character, with "%" doubled.
    [[nodiscard]] static QString quoteArgument(const QString& word);
    /// A value of the string type: backslashes, tabs, line breaks and a leading space escaped.
    [[nodiscard]] static QString escapeValue(const QString& value);

    /// The value of `key` in the "[Desktop Entry]" group of `bytes`, unescaped; nothing when absent.
    [[nodiscard]] static std::optional<QString> value(const QByteArray& bytes, const QString& key);

    /// Writes `bytes` to `target` in one step, with any missing folder made.
    static void write(const QByteArray& bytes, const std::filesystem::path& target);
};

} // namespace plivok
