#pragma once

#include "app/send/FilePromise.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QMimeData;

namespace plivok {

/// What a drag, a drop or the clipboard offers, as the send intake reads it: its items (one on this
/// desktop's clipboard and drags; a source may offer several) and the drag's file promises. Reading it
/// never changes it. The data belongs to the caller and must outlive the reading.
struct Pasteboard {
    std::vector<const QMimeData*> items;
    /// The drag's promised files; empty for the clipboard.
    std::function<std::vector<std::shared_ptr<FilePromise>>()> promises;

    [[nodiscard]] static Pasteboard of(const QMimeData& data) { return Pasteboard{{&data}, {}}; }

    /// Every type of every item, each once, in the order offered.
    [[nodiscard]] QStringList types() const;
    /// The first type of `wanted` that some item offers.
    [[nodiscard]] std::optional<QString> availableType(std::span<const QString> wanted) const;
    /// The first type of `wanted` that this item offers.
    [[nodiscard]] static std::optional<QString> availableType(const QMimeData& item, std::span<const QString> wanted);
    /// The data of the first item that offers `type`; empty when none does.
    [[nodiscard]] QByteArray data(const QString& type) const;
};

} // namespace plivok
