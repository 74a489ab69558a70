/*
 * Checks how a changing list of jobs becomes one progress indicator. A round is told of each new
 * list through note, and remembers the ids seen and the first of them until the list is empty.
 * From that memory and the current jobs, look gives idle, spinning or a fraction, so a job that
 * ended still counts as done. The look and a title made from the job kinds then form the text in
 * the bound language.
 */
#include "kit/phone/WorkRound.h"

#include "base/Language.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace plivok {
namespace {

using Kind = WorkJob::Kind;

// Shortens the rows below: an uploading job, whose fraction is absent when the job cannot tell its
// progress.
WorkJob up(const char* id, std::optional<double> fraction)
{
    return {id, Kind::uploading, fraction};
}

/// The look and its words, as the indicator shows them, in one language.
std::pair<WorkLook, std::optional<QString>> shown(const WorkRound& round, const std::vector<WorkJob>& jobs,
                                                  Language language = Language::pl)
{
    // The binding must be alive while the title and the text are made, since both depend on the
    // language.
    const Language::Binding bound{language};
    const auto look = round.look(jobs);
    return {look, look.text(WorkLook::title(jobs))};
}

TEST(WorkRound, OneJobHalfwayIsHalfTheWork)
{
    const std::vector jobs{up("a", 0.5)};
    WorkRound round;
    // The round has to note the list before it is asked for its look.
    round.note(jobs);
    EXPECT_EQ(shown(round, jobs), std::pair(WorkLook::progress(0.5), std::optional<QString>("Wysyłam, 50 procent")));
    EXPECT_EQ(shown(round, jobs, Language::en).second, "Sending, 50 percent");
}

TEST(WorkRound, AJobThatEndedCountsAsDoneUntilThePeriodEnds)
{
    WorkRound round;
    // Both ids are now remembered. When b is missing from the next list it counts as 1, giving
    // (0.5 + 1) ÷ 2 = 0.75.
    round.note(std::vector{up("a", 0.2), up("b", 0.9)});
    const std::vector rest{up("a", 0.5)};
    round.note(rest);
    EXPECT_EQ(shown(round, rest), std::pair(WorkLook::progress(0.75), std::optional<QString>("Wysyłam, 75 procent")));
    EXPECT_EQ(shown(round, rest, Language::en).second, "Sending, 75 percent");

    // A job that cannot tell, next to one that ended: half the work.
    const std::vector unknown{up("a", std::nullopt)};
    // The job without a fraction counts as 0 here: (0 + 1) ÷ 2. It does not turn the look into
    // spinning, because the ended job is known.
    EXPECT_EQ(round.look(unknown), WorkLook::progress(0.5));
}

TEST(WorkRound, FoldsTheFractionsOfTheJobsRunningNow)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Fractions are held to 0…1 before they are averaged, so 1.7 and −0.2 give (1 + 0) ÷ 2. An
    // unknown fraction or NaN counts as 0 beside a known one, and the look spins only if no job
    // tells. Jobs sharing an id are still two jobs: (0.2 + 0.6) ÷ 2 = 0.4, so the divisor cannot
    // be the number of remembered ids.
    const struct {
        const char* what;
        std::vector<WorkJob> jobs;
        WorkLook look;
    } cases[] = {
        {"nothing runs", {}, WorkLook::idle()},
        {"nobody can tell", {up("a", {}), {"b", Kind::downloading, {}}}, WorkLook::spinning()},
        {"clamped to 0 and 1", {up("a", 1.7), up("b", -0.2)}, WorkLook::progress(0.5)},
        {"one knows, one does not", {up("a", 0.6), up("b", {})}, WorkLook::progress(0.3)},
        {"two jobs of one id count twice", {up("a", 0.2), up("a", 0.6)}, WorkLook::progress(0.4)},
        {"a fraction that is no number tells nothing", {up("a", nan)}, WorkLook::spinning()},
        {"beside one that tells", {up("a", nan), up("b", 1.0)}, WorkLook::progress(0.5)},
    };
    for (const auto& row : cases) {
        // A new round for each row keeps ids of earlier rows from counting as ended jobs.
        WorkRound round;
        round.note(row.jobs);
        EXPECT_EQ(round.look(row.jobs), row.look) << row.what;
    }
}

TEST(WorkRound, TheOpenerStaysUntilThePeriodEnds)
{
    WorkRound round;
    EXPECT_EQ(round, WorkRound{});
    round.note(std::vector{up("a", {}), up("b", {})});
    // Both first jobs are gone, yet the period goes on because the list is not empty. The opener
    // stays even though its job has ended.
    round.note(std::vector{up("c", {})});
    EXPECT_EQ(round.opener, "a");
    EXPECT_EQ(round.seen, (std::set<QString>{"a", "b", "c"}));

    // An empty list ends the period and clears both the opener and the ids.
    round.note({});
    EXPECT_EQ(round, WorkRound{});
    // The earlier a is forgotten, so the order of this list decides and d opens the new period.
    round.note(std::vector{up("d", {}), up("a", {})});
    EXPECT_EQ(round.opener, "d");
    EXPECT_EQ(round.seen, (std::set<QString>{"a", "d"}));
}

TEST(WorkLook, TheTitleNamesTheKindsRunning)
{
    const WorkJob preparing{"p", Kind::preparing, {}};
    const WorkJob uploading{"u", Kind::uploading, {}};
    const WorkJob downloading{"d", Kind::downloading, {}};
    // Preparing is named only when nothing is sent or downloaded, and sending comes before
    // downloading whatever the order of the jobs.
    const struct {
        std::vector<WorkJob> jobs;
        std::optional<QString> polish;
        std::optional<QString> english;
    } cases[] = {
        {{}, std::nullopt, std::nullopt},
        {{uploading, downloading, preparing}, "Wysyłam i pobieram", "Sending and downloading"},
        {{preparing, uploading}, "Wysyłam", "Sending"},
        {{preparing, downloading}, "Pobieram", "Downloading"},
        {{preparing, preparing}, "Przygotowuję", "Preparing"},
    };
    for (const auto& row : cases) {
        {
            const Language::Binding polish{Language::pl};
            EXPECT_EQ(WorkLook::title(row.jobs), row.polish);
        }
        const Language::Binding english{Language::en};
        EXPECT_EQ(WorkLook::title(row.jobs), row.english);
    }
}

TEST(WorkLook, TheTextIsTheTitleAndTheWholePercentage)
{
    // The title is used as given, so a Polish title stays Polish in English text; only the
    // percentage words and the substitute for a missing title follow the language. The percentage
    // is cut, so 0.999 gives 99. Idle shows no text even with a title, and spinning without a
    // title has none either.
    const struct {
        WorkLook look;
        std::optional<QString> title;
        std::optional<QString> polish;
        std::optional<QString> english;
    } cases[] = {
        {WorkLook::idle(), "Wysyłam", std::nullopt, std::nullopt},
        {WorkLook::spinning(), "Pobieram", "Pobieram", "Pobieram"},
        {WorkLook::spinning(), std::nullopt, std::nullopt, std::nullopt},
        {WorkLook::progress(0.4), std::nullopt, "Trwa, 40 procent", "In progress, 40 percent"},
        {WorkLook::progress(0.999), "Pobieram", "Pobieram, 99 procent", "Pobieram, 99 percent"},
        {WorkLook::progress(1), "Wysyłam", "Wysyłam, 100 procent", "Wysyłam, 100 percent"},
        {WorkLook::progress(0), std::nullopt, "Trwa, 0 procent", "In progress, 0 percent"},
    };
    for (const auto& row : cases) {
        {
            const Language::Binding polish{Language::pl};
            EXPECT_EQ(row.look.text(row.title), row.polish);
        }
        const Language::Binding english{Language::en};
        EXPECT_EQ(row.look.text(row.title), row.english);
    }
    EXPECT_EQ(WorkLook::progress(0.3).fraction(), 0.3);
    EXPECT_EQ(WorkLook::idle().fraction(), std::nullopt);
    EXPECT_EQ(WorkLook::spinning().fraction(), std::nullopt);
}

} // namespace
} // namespace plivok
