#pragma once

#include "kit/identity/ParcelFrom.h"
#include "kit/model/ItemKind.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace plivok {

/// The words of the notifications about arrivals and people, in the interface language. Pure.
struct NotificationText {
    struct Summary {
        /// Everyone the notification is about.
        QString title;
        /// One line per event, joined by line feeds.
        QString body;
        /// The one sender it is about; never a web link.
        std::optional<ParcelFrom> sender;
        /// About people only: acting on it opens the list of people.
        bool opensPeople = false;

        friend bool operator==(const Summary&, const Summary&) = default;
    };

    struct Parcel {
        ParcelFrom origin;
        std::vector<ItemKind> kinds;
    };

    /// Nothing when there is nobody to name. `text` is shown as it stands when the notification is about
    /// exactly one text item.
    [[nodiscard]] static std::optional<Summary> summary(std::span<const Parcel> parcels, const QStringList& requests,
                                                        const QStringList& accepted,
                                                        std::span<const ParcelFrom> waiting,
                                                        const std::optional<QString>& text);
    /// "Ala", "Ala i Ola", "Ala, Ola i Ela", "Ala, Ola i 3 innych"; repeats counted once.
    [[nodiscard]] static QString names(const QStringList& names);
    /// White space collapsed, at most 180 characters with "…"; nothing when nothing visible is left.
    [[nodiscard]] static std::optional<QString> preview(const QString& text);
    [[nodiscard]] static QString countLine(std::span<const ItemKind> kinds, const std::optional<QString>& detail);
    [[nodiscard]] static QString words(const QStringList& texts) { return texts.join(u' '); }
    [[nodiscard]] static QString wants(const QString& name, const QString& thing);
    [[nodiscard]] static QString has(const QString& name, const QString& thing);
    [[nodiscard]] static QString sameEmoji();
    [[nodiscard]] static QString codeLetsIn(const QString& code);
    [[nodiscard]] static QString requestExpired();
    [[nodiscard]] static QString answerFailed();

    /// The first character in its full upper-case mapping, so "ß" becomes "SS".
    [[nodiscard]] static QString upperFirst(const QString& text);
    /// The first character lowered, only when it is upper case.
    [[nodiscard]] static QString lowerFirst(const QString& text);
};

} // namespace plivok
