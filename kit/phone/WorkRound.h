#pragma once

#include <QString>

#include <optional>
#include <set>
#include <span>

namespace plivok {

/// One transfer that is running now.
struct WorkJob {
    enum class Kind { preparing, uploading, downloading };

    /// Tells the job apart from the others of one busy period.
    QString id;
    Kind kind = Kind::preparing;
    /// The part done, nominally 0 to 1; nothing while the job cannot tell.
    std::optional<double> fraction;

    friend bool operator==(const WorkJob&, const WorkJob&) = default;
};

/// What the work indicator shows: nothing, a spinner, or one common fraction from 0 to 1.
class WorkLook {
public:
    enum class Case { progress, idle, spinning };

    [[nodiscard]] static WorkLook progress(double fraction) { return WorkLook{Case::progress, fraction}; }
    [[nodiscard]] static WorkLook idle() { return WorkLook{Case::idle, 0}; }
    [[nodiscard]] static WorkLook spinning() { return WorkLook{Case::spinning, 0}; }

    [[nodiscard]] Case which() const { return which_; }
    /// The common fraction; nothing unless this is progress.
    [[nodiscard]] std::optional<double> fraction() const;

    /// The short title for the kinds of the jobs running now; nothing when none runs.
    [[nodiscard]] static std::optional<QString> title(std::span<const WorkJob> jobs);
    /// The words read out for this look under the title: the title with the whole percentage for progress,
    /// the title alone for a spinner, nothing when idle.
    [[nodiscard]] std::optional<QString> text(const std::optional<QString>& title) const;

    friend bool operator==(const WorkLook&, const WorkLook&) = default;

private:
    WorkLook(Case which, double fraction) : which_(which), fraction_(fraction) {}
    Case which_;
    double fraction_;
};

/// The memory of one busy period, from its first job until no job is left. A job that ends meanwhile keeps
/// counting as done, so the common fraction does not fall back while the others go on.
struct WorkRound {
    /// Every job seen since the period began.
    std::set<QString> seen;
    /// The first job of the period.
    std::optional<QString> opener;

    /// Takes in the jobs running now, in the caller's order; none ends the busy period.
    void note(std::span<const WorkJob> jobs);
    /// The look of the jobs running now, the finished ones of the period counted as whole.
    [[nodiscard]] WorkLook look(std::span<const WorkJob> jobs) const;

    friend bool operator==(const WorkRound&, const WorkRound&) = default;
};

} // namespace plivok
