#pragma once

#include "app/people/PeopleScreen.h"
#include "app/people/PeopleSource.h"
#include "base/Clock.h"

#include <QObject>
#include <QVariantMap>

#include <memory>

namespace plivok::screens {

/// A people screen filled from a scene's state instead of a running card exchange, for the
/// screenshots: {canSend (default true), invite (default true), problem, handle, ownName, message,
/// people (list of "waiting", "added", "asking", "lookalike", "notSame", "changed", "checked",
/// "markup"), nearby (list of circle states, "markup" for a stranger named like markup), find ("",
/// "message", "changed", "searching")}.
class PeopleSample : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap state READ state WRITE setState)
    Q_PROPERTY(plivok::PeopleScreen* screen READ screen NOTIFY screenChanged)

public:
    explicit PeopleSample(QObject* parent = nullptr);
    ~PeopleSample() override;

    [[nodiscard]] QVariantMap state() const { return state_; }
    void setState(const QVariantMap& state);
    [[nodiscard]] PeopleScreen* screen() const { return screen_.get(); }

    static void registerType();

signals:
    void screenChanged();

private:
    QVariantMap state_;
    ManualClock clock_;
    std::unique_ptr<PeopleSource> source_;
    std::unique_ptr<PeopleScreen> screen_;
};

} // namespace plivok::screens
