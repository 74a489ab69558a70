#include "platform/Settings.h"

#include "base/Log.h"
#include "base/PrivateFile.h"

#include <QDateTime>

#include <system_error>

namespace plivok {

namespace fs = std::filesystem;

namespace {

constexpr Log log{"ustawienia"};

std::string keyOf(QStringView key)
{
    return key.toUtf8().toStdString();
}

/// The object in `bytes`, or nothing when they are not one.
std::optional<nlohmann::json> objectIn(const QByteArray& bytes)
{
    auto parsed = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    return parsed;
}

/// Renames the file to a free "<name>.broken-<time>" next to it; gives the new name, or nothing.
std::optional<fs::path> putAside(const fs::path& file)
{
    const auto stamp = QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd'T'HHmmss'Z'").toStdString();
    const auto stem = file.filename().string() + ".broken-" + stamp;
    for (int attempt = 1; attempt <= 100; ++attempt) {
        auto aside = file.parent_path() / (attempt == 1 ? stem : stem + "-" + std::to_string(attempt));
        try {
            PrivateFile::publishNoReplace(file, aside);
            return aside;
        } catch (const PrivateFileError& error) {
            if (error.reason() != PrivateFileError::Case::exists) {
                log.error("nie da się odłożyć pliku %1: %2", QString::fromStdString(file.string()),
                          QString::fromUtf8(error.what()));
                return std::nullopt;
            }
        }
    }
    return std::nullopt;
}

} // namespace

Settings::Settings(fs::path file) : file_(std::move(file))
{
    std::error_code missing;
    if (!fs::exists(fs::symlink_status(file_, missing)))
        return;
    // A link to a plain file counts as that file: what it points to holds the choices alike. A link whose
    // target cannot be looked at (a folder on the way closed to us) may point to one as well; only a
    // link to nothing, or to what is no plain file, is no settings file.
    std::error_code unknown;
    const auto target = fs::status(file_, unknown);
    const bool plainFile = fs::is_regular_file(target)
                           || (unknown && unknown != std::errc::no_such_file_or_directory
                               && unknown != std::errc::too_many_symbolic_link_levels);
    const auto bytes = PrivateFile::read(file_);
    if (!bytes && plainFile) {
        // Unreadable is not broken: the file may be fine once the disk or its rights come back, and it holds
        // choices (such as the secret store) that must not be lost, so it is neither set aside nor replaced.
        blocked_ = true;
        log.error("pliku ustawień nie da się odczytać; zostaje bez zmian, zmiany nie będą zapisane");
        return;
    }
    // Something that is not a plain file (a folder, a socket) has no bytes, and is set aside like a broken one.
    if (auto object = bytes ? objectIn(*bytes) : std::nullopt) {
        values_ = std::move(*object);
        return;
    }
    setAside_ = putAside(file_);
    if (setAside_) {
        log.error("plik ustawień nie jest obiektem JSON; odłożony jako %1, ustawienia zaczynają się od nowa",
                  QString::fromStdString(setAside_->string()));
    } else {
        blocked_ = true;
        log.error("plik ustawień nie jest obiektem JSON i zostaje bez zmian; zmiany nie będą zapisane");
    }
}

const nlohmann::json* Settings::find(QStringView key) const
{
    const auto found = values_.find(keyOf(key));
    return found == values_.end() ? nullptr : &*found;
}

bool Settings::contains(QStringView key) const
{
    return find(key) != nullptr;
}

std::optional<bool> Settings::boolean(QStringView key) const
{
    const auto* found = find(key);
    return found && found->is_boolean() ? std::optional(found->get<bool>()) : std::nullopt;
}

std::optional<qint64> Settings::integer(QStringView key) const
{
    const auto* found = find(key);
    if (!found)
        return std::nullopt;
    if (found->is_number_integer() && !found->is_number_unsigned())
        return found->get<qint64>();
    if (found->is_number_unsigned() && found->get<std::uint64_t>() <= std::uint64_t(INT64_MAX))
        return qint64(found->get<std::uint64_t>());
    return std::nullopt;
}

std::optional<double> Settings::number(QStringView key) const
{
    const auto* found = find(key);
    return found && found->is_number() ? std::optional(found->get<double>()) : std::nullopt;
}

std::optional<QString> Settings::text(QStringView key) const
{
    const auto* found = find(key);
    if (!found || !found->is_string())
        return std::nullopt;
    const auto& value = found->get_ref<const std::string&>();
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

std::optional<nlohmann::json> Settings::value(QStringView key) const
{
    const auto* found = find(key);
    return found ? std::optional(*found) : std::nullopt;
}

void Settings::setBoolean(QStringView key, bool value)
{
    change(key, nlohmann::json(value));
}

void Settings::setInteger(QStringView key, qint64 value)
{
    change(key, nlohmann::json(value));
}

void Settings::setNumber(QStringView key, double value)
{
    change(key, nlohmann::json(value));
}

void Settings::setText(QStringView key, const QString& value)
{
    change(key, nlohmann::json(value.toUtf8().toStdString()));
}

void Settings::setValue(QStringView key, nlohmann::json value)
{
    change(key, std::move(value));
}

void Settings::remove(QStringView key)
{
    if (contains(key))
        change(key, std::nullopt);
}

void Settings::change(QStringView key, std::optional<nlohmann::json> value)
{
    if (blocked_)
        throw SettingsError(SettingsError::Case::blocked, "the settings file could not be set aside");
    auto next = values_;
    if (value)
        next[keyOf(key)] = std::move(*value);
    else
        next.erase(keyOf(key));
    const auto text = next.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    try {
        PrivateFile::write(QByteArray::fromStdString(text), file_);
    } catch (const PrivateFileError& error) {
        throw SettingsError(SettingsError::Case::write, error.what());
    }
    values_ = std::move(next);
}

} // namespace plivok
