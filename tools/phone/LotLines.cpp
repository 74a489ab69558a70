#include "tools/phone/LotLines.h"

#include "base/Json.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace plivok::phone {

namespace {

void printLine(const Json::Value& line)
{
    std::fputs((Json::dump(line) + "\n").constData(), stdout);
    std::fflush(stdout);
}

} // namespace

LotLines::LotLines(SendLot lot) : lot_(std::move(lot))
{
    printLine(Json::Value{{"lot", Json::toValue(lot_)}});
}

void LotLines::preparing()
{
    tell({SendLot::Phase::preparing, {}, {}});
}

void LotLines::sending(double fraction)
{
    if (std::isnan(fraction))
        return;
    const auto percent = std::int64_t(std::floor(std::clamp(fraction, 0.0, 1.0) * 100));
    if (percent == percent_)
        return;
    percent_ = percent;
    tell({SendLot::Phase::sending, fraction, {}});
}

void LotLines::finished(SendLot::State state)
{
    tell(state);
}

void LotLines::tell(const SendLot::State& state)
{
    if (over_)
        return; // a finished lot stays as it ended, whatever is reported after
    over_ = state.isFinished();
    // The phone's indicator has this one job while it is being prepared or sent, and none once it is up.
    std::vector<WorkJob> jobs;
    if (state.phase == SendLot::Phase::preparing)
        jobs.push_back({lot_.job, WorkJob::Kind::preparing, std::nullopt});
    else if (state.phase == SendLot::Phase::sending)
        jobs.push_back({lot_.job, WorkJob::Kind::uploading, state.fraction});
    round_.note(jobs);
    const auto work = round_.look(jobs).text(WorkLook::title(jobs));

    Json::Value line{{"job", Json::toValue(lot_.job)},
                     {"state", Json::toValue(state)},
                     {"status", Json::toValue(SendLot::statusText(state))}};
    if (work)
        line["work"] = Json::toValue(*work);
    printLine(line);
}

} // namespace plivok::phone
