/*
 * Hands each promise a folder and suspends the task until the answers are counted down or the
 * deadline fires. The callbacks, the timer and the waiting task meet in one shared Gathering.
 */
#include "app/send/PromiseCollector.h"

#include "base/Await.h"
#include "base/Log.h"

namespace plivok {

namespace fs = std::filesystem;

namespace {

constexpr Log log{"wysyłanie"};

// The state of one wait. The task and the promises' callbacks share ownership, so a late answer
// still finds it alive.
struct Gathering {
    int expected = 0;
    std::vector<fs::path> files;
    Completion<std::vector<fs::path>> done;
    Timer deadline;

    void finish()
    {
        deadline.cancel();
        done.succeed(files);
    }
    // A failed file counts down as well, otherwise one failure would hold the task until the
    // deadline.
    void arrived(std::optional<fs::path> file)
    {
        if (!done.waiting())
            return;
        if (file)
            files.push_back(std::move(*file));
        if (--expected <= 0)
            finish();
    }
};

} // namespace

Task<std::vector<fs::path>> PromiseCollector::receive(std::vector<std::shared_ptr<FilePromise>> promises, fs::path into,
                                                      Clock& clock, Duration within)
{
    if (promises.empty())
        co_return std::vector<fs::path>{};
    // Promises announcing 3 and 0 files make 3 + 1 = 4 answers to wait for. The total is set
    // before the first receive(), so an early answer cannot end the wait too soon.
    int expected = 0;
    for (const auto& promise : promises)
        expected += std::max(1, promise->fileCount());
    co_return co_await suspend<std::vector<fs::path>>([&](Completion<std::vector<fs::path>> done) {
        auto gathering = std::make_shared<Gathering>();
        gathering->expected = expected;
        gathering->done = std::move(done);
        for (std::size_t i = 0; i < promises.size(); ++i) {
            const fs::path folder = into / std::to_string(i);
            std::error_code ignored;
            fs::create_directories(folder, ignored);
            promises[i]->receive(folder, [gathering](std::optional<fs::path> file, int error) {
                if (!file)
                    log.notice("obiecany plik nie przyszedł: %1", error);
                gathering->arrived(std::move(file));
            });
        }
        // Promises may all have answered during the loop, and then no timer is needed. The timer
        // holds a weak pointer because the Gathering owns it; a shared one would form a cycle.
        if (gathering->done.waiting())
            gathering->deadline = clock.after(within, [weak = std::weak_ptr(gathering)] {
                if (const auto alive = weak.lock())
                    alive->done.succeed(alive->files);
            });
        return gathering; // kept while the task waits
    });
}

} // namespace plivok
