#include "app/ui/TwoClick.h"

#include "app/ui/UiEnvironment.h"
#include "base/Clock.h"

namespace plivok {

TwoClick::TwoClick(QObject* parent) : QObject(parent) {}

TwoClick::TwoClick(Clock& clock, QObject* parent) : QObject(parent), clock_(&clock) {}

TwoClick::~TwoClick() = default;

Clock& TwoClick::clock()
{
    if (!clock_)
        clock_ = &UiEnvironment::of(this).clock();
    return *clock_;
}

bool TwoClick::click()
{
    if (!armed_) {
        setArmed(true);
        return false;
    }
    setArmed(false);
    emit confirmed();
    return true;
}

void TwoClick::cancel()
{
    setArmed(false);
}

void TwoClick::setShown(bool shown)
{
    if (shown_ == shown)
        return;
    shown_ = shown;
    restartWait();
    emit shownChanged();
}

void TwoClick::setArmed(bool armed)
{
    if (armed_ == armed)
        return;
    armed_ = armed;
    restartWait();
    emit armedChanged();
}

void TwoClick::restartWait()
{
    // A cancelled timer never fires, so a confirming click and the time-out cannot both act.
    wait_.reset();
    if (!armed_ || !shown_)
        return;
    wait_ = std::make_unique<Timer>(clock().after(timeout, [this] { setArmed(false); }));
}

} // namespace plivok
