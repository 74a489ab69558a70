#pragma once

#include "base/Clock.h"

#include <QObject>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class QMimeData;

namespace plivok {

/// Notices that something is being dragged anywhere on the display, in any program, and tells when the
/// drag is over. The display announces every new owner of the drag selection; what that drag offers is
/// read once and judged, and a drag judged worth it is reported until the first mouse button is up
/// again. A display that cannot announce owners gives no watch, and nothing is ever reported. Main thread.
class DragWatch : public QObject {
    Q_OBJECT

public:
    /// Whether a drag is worth reporting, from the types it offers and the data of those of `fetched`.
    using Judge = std::function<bool(const QMimeData& offered)>;

    /// `fetched`: the types whose data the judge reads, such as lists of files; of every other type it
    /// sees only the name.
    DragWatch(Clock& clock, Judge judge, QStringList fetched);
    ~DragWatch() override;

    /// Starts watching; false where the display gives no watch.
    bool start();
    /// Reports a drag now, as when one that started in this program entered the icon; nothing where
    /// the display gives no watch.
    void begin();
    /// Ends the reported drag, as at a let-go.
    void end();
    [[nodiscard]] bool active() const { return active_; }

    /// True when a drag worth it started, false when it is over.
    std::function<void(bool)> onChange = [](bool) {};

    /// How long the owner of a drag has to answer what it offers.
    static constexpr Duration answerWithin = std::chrono::milliseconds{500};
    static constexpr Duration buttonCheck = std::chrono::milliseconds{200};

private:
    struct Display;

    void serve();
    void ownerChanged(std::uint32_t owner, std::uint32_t since);
    void answered(std::uint32_t property);
    void judge(std::uint64_t change);
    [[nodiscard]] bool buttonDown() const;

    Clock& clock_;
    Judge judge_;
    QStringList fetched_;
    std::unique_ptr<Display> display_;
    bool active_ = false;
    std::uint64_t change_ = 0;
    Timer deadline_;
    Timer buttons_;
};

} // namespace plivok
