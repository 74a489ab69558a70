#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace plivok {

/// What a test or the command line makes the stand-in console server do wrong. Answers are spoilt after
/// they were made, and the audit log only as it is served: the state folder never sees a fault.
class SerwerFaults {
public:
    enum class Signature {
        dropped,  ///< the answer goes without "Reruvu-Odpowiedz"
        altered,  ///< the body changes after it was signed
        replayed, ///< an earlier answer of the same path goes out again with its own signature
    };

    /// The view of the audit log that is served.
    struct Log {
        std::optional<std::int64_t> rewritten; ///< this entry's content is changed and the entry signed anew
        std::int64_t shortenedBy = 0;          ///< the newest entries left out
        std::int64_t cutBy = 0;                ///< the oldest entries left out
    };

    /// Every path when `path` is empty; `count` answers, or every one when negative.
    void spoil(Signature what, std::string path = {}, int count = -1);
    /// Each answer to `path` waits this long before it goes.
    void slow(std::chrono::milliseconds pause, std::string path = {}, int count = -1);
    /// Answers to `path` are made, and whatever they change is done, but they go only after release():
    /// how a test keeps an answer in flight until the view that asked has gone.
    void hold(std::string path);
    void release();
    /// How many answers wait for release().
    [[nodiscard]] int held() const;
    /// On the server's threads: waits while answers to `path` are held.
    void waitIfHeld(const std::string& path);
    void rewriteEntry(std::int64_t n);
    void shortenLog(std::int64_t entries);
    void cutLog(std::int64_t entries);
    /// The relay service behind the console does not answer: its commands are passed on, not done.
    void relayDown(bool down);
    void clear();

    [[nodiscard]] std::optional<Signature> spoiled(const std::string& path);
    [[nodiscard]] std::chrono::milliseconds pause(const std::string& path);
    [[nodiscard]] Log log() const;
    [[nodiscard]] bool relayIsDown() const;

private:
    struct Armed {
        std::string path;
        int count = -1;
        Signature what = Signature::dropped;
        std::chrono::milliseconds pause{0};
    };
    static std::optional<Armed> take(std::vector<Armed>& armed, const std::string& path);

    mutable std::mutex lock_;
    std::condition_variable released_;
    std::optional<std::string> held_;
    int waiting_ = 0;
    std::vector<Armed> signatures_, pauses_;
    Log log_;
    bool relayDown_ = false;
};

} // namespace plivok
