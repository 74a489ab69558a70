/*
 * Sums up several transfers as one indicator state. Each new list of running jobs goes to note()
 * and then to look(), which compares it with the remembered ids to tell which jobs have ended; a
 * job that was never noted cannot count as done. An empty list resets the memory, so the next
 * period starts from zero. WorkLook turns the result into words.
 */
#include "kit/phone/WorkRound.h"

#include "base/Strings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace plivok {

namespace {

// A fraction that is not a number tells as little as none; infinities clamp like any other value.
std::optional<double> known(const std::optional<double>& fraction)
{
    if (!fraction || std::isnan(*fraction))
        return std::nullopt;
    return fraction;
}

} // namespace

std::optional<double> WorkLook::fraction() const
{
    if (which_ != Case::progress)
        return std::nullopt;
    return fraction_;
}

std::optional<QString> WorkLook::title(std::span<const WorkJob> jobs)
{
    if (jobs.empty())
        return std::nullopt;
    const auto any = [&](WorkJob::Kind kind) {
        return std::ranges::any_of(jobs, [kind](const WorkJob& job) { return job.kind == kind; });
    };
    const bool uploading = any(WorkJob::Kind::uploading);
    const bool downloading = any(WorkJob::Kind::downloading);
    if (uploading && downloading)
        return tx("Wysyłam i pobieram");
    if (uploading)
        return tx("Wysyłam");
    if (downloading)
        return tx("Pobieram");
    return tx("Przygotowuję");
}

std::optional<QString> WorkLook::text(const std::optional<QString>& title) const
{
    switch (which_) {
    case Case::idle:
        return std::nullopt;
    case Case::spinning:
        return title;
    case Case::progress:
        break;
    }
    // A look made by hand may hold anything; the percentage stays within 0 to 100.
    const double shown = std::isnan(fraction_) ? 0.0 : std::clamp(fraction_, 0.0, 1.0);
    // Rounded down, so 0.999 reads 99 and 100 appears only for a full fraction.
    const auto percent = std::int64_t(std::floor(shown * 100));
    return tx("%@, %lld procent", title ? *title : tx("Trwa"), percent);
}

void WorkRound::note(std::span<const WorkJob> jobs)
{
    if (jobs.empty()) {
        seen.clear();
        opener.reset();
        return;
    }
    // Set once per period; it stays even after that job has ended.
    if (!opener)
        opener = jobs.front().id;
    for (const auto& job : jobs)
        seen.insert(job.id);
}

WorkLook WorkRound::look(std::span<const WorkJob> jobs) const
{
    if (jobs.empty())
        return WorkLook::idle();
    const auto finished = std::ranges::count_if(seen, [&](const QString& id) {
        return std::ranges::none_of(jobs, [&](const WorkJob& job) { return job.id == id; });
    });
    const bool anyFraction =
        std::ranges::any_of(jobs, [](const WorkJob& job) { return known(job.fraction).has_value(); });
    // Once a job has ended there is progress to show, even if the ones left cannot tell theirs.
    if (finished == 0 && !anyFraction)
        return WorkLook::spinning();
    double sum = 0;
    for (const auto& job : jobs)
        sum += std::clamp(known(job.fraction).value_or(0.0), 0.0, 1.0);
    const auto done = double(finished);
    // With one job ended, one at 0.5 and one without a fraction: (0.5 + 0 + 1) / (2 + 1) = 0.5.
    // The divisor is at least 1, as jobs is not empty here.
    return WorkLook::progress((sum + done) / (double(jobs.size()) + done));
}

} // namespace plivok
