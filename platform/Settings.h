#pragma once

#include <QString>
#include <QStringView>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <stdexcept>

namespace plivok {

/// A change of the settings that could not be kept.
class SettingsError : public std::runtime_error {
public:
    enum class Case {
        write,   ///< the file could not be written; the change was taken back
        blocked, ///< an unreadable file could not be set aside, and it is never overwritten
    };

    SettingsError(Case reason, const std::string& what) : std::runtime_error(what), reason_(reason) {}
    [[nodiscard]] Case reason() const { return reason_; }

private:
    Case reason_;
};

/// The user's defaults: one JSON object in one file, read once when made, written whole and atomically
/// with mode 0600 at every change. Only this object changes it while it lives.
///
/// A file that cannot be read, or whose content is not a JSON object, is renamed aside with its bytes
/// unchanged ("settings.json.broken-<UTC time>") and the settings start empty; it is never overwritten.
/// No value ships: "defaultServer" and "nameServerKey" are absent until the owner sets them.
///
/// Lives on one thread. A getter of the wrong type gives nothing, as an absent key does.
class Settings {
public:
    explicit Settings(std::filesystem::path file);

    [[nodiscard]] const std::filesystem::path& file() const { return file_; }
    /// Where an unreadable file was put when this object was made, for telling the owner.
    [[nodiscard]] const std::optional<std::filesystem::path>& setAside() const { return setAside_; }

    [[nodiscard]] bool contains(QStringView key) const;
    [[nodiscard]] std::optional<bool> boolean(QStringView key) const;
    /// Whole numbers that fit 64 signed bits.
    [[nodiscard]] std::optional<qint64> integer(QStringView key) const;
    [[nodiscard]] std::optional<double> number(QStringView key) const;
    [[nodiscard]] std::optional<QString> text(QStringView key) const;
    [[nodiscard]] std::optional<nlohmann::json> value(QStringView key) const;

    /// Each change is on disk when it returns. On SettingsError nothing has changed, in memory or on disk.
    void setBoolean(QStringView key, bool value);
    void setInteger(QStringView key, qint64 value);
    void setNumber(QStringView key, double value);
    void setText(QStringView key, const QString& value);
    void setValue(QStringView key, nlohmann::json value);
    void remove(QStringView key);

private:
    void change(QStringView key, std::optional<nlohmann::json> value);
    [[nodiscard]] const nlohmann::json* find(QStringView key) const;

    std::filesystem::path file_;
    nlohmann::json values_ = nlohmann::json::object();
    std::optional<std::filesystem::path> setAside_;
    bool blocked_ = false;
};

} // namespace plivok
