#pragma once

#include <QString>

namespace plivok {

/// How adding one card ended.
struct AddResult {
    enum class Case {
        refused, ///< nothing changed; `text` says why
        warned,  ///< the card's person is listed with a warning: `id` and its sentence
        done,    ///< added and answered, or nothing was due
    };

    Case which = Case::done;
    QString id;
    QString text;

    [[nodiscard]] static AddResult refused(QString text) { return {Case::refused, {}, std::move(text)}; }
    [[nodiscard]] static AddResult warned(QString id, QString text)
    {
        return {Case::warned, std::move(id), std::move(text)};
    }
    [[nodiscard]] static AddResult done() { return {}; }

    friend bool operator==(const AddResult&, const AddResult&) = default;
};

} // namespace plivok
