#pragma once

#include <QString>

#include <exception>
#include <string>

namespace plivok {

/// A JSON text that could not be read as the record asked for, or a record that cannot be written.
class JsonError : public std::exception {
public:
    enum class Case {
        malformed,   ///< not JSON at all, or more after the value
        tooDeep,     ///< nested deeper than the reader allows
        missing,     ///< a required key is absent
        wrongType,   ///< a value of another JSON type, null included, where one is required
        corrupted,   ///< the right type, but a value the record refuses
        unencodable, ///< writing: a number that JSON cannot hold
    };

    /// `path` names the value, as in "batch.count" or "items[2].name"; empty for the whole text.
    JsonError(Case which, QString path, QString description = {});

    [[nodiscard]] Case which() const { return which_; }
    [[nodiscard]] const QString& path() const { return path_; }
    [[nodiscard]] const QString& description() const { return description_; }
    [[nodiscard]] const char* what() const noexcept override { return what_.c_str(); }

private:
    Case which_;
    QString path_;
    QString description_;
    std::string what_;
};

} // namespace plivok
