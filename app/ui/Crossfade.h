#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace plivok {

/// Whether a Crossfade fades when its key changes. A Crossfade first shown without a key switches its
/// first content in at once, and so does the first content after a change to none; every other change
/// fades. Each change is judged by the key held before it, then the new key is remembered.
class CrossfadeMemory : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit CrossfadeMemory(QObject* parent = nullptr) : QObject(parent) {}

    /// The key the Crossfade was first made with; undefined or null is none.
    Q_INVOKABLE void start(const QVariant& key) { before_ = key; }
    /// Records the change to `key` and tells whether it fades.
    Q_INVOKABLE bool change(const QVariant& key)
    {
        const bool fades = before_.isValid() && !before_.isNull();
        before_ = key;
        return fades;
    }

private:
    QVariant before_;
};

} // namespace plivok
