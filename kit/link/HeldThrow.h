#pragma once

#include "base/Await.h"
#include "base/Task.h"
#include "kit/link/HeldThrowError.h"
#include "kit/link/MacConnection.h"
#include "kit/link/OutgoingItem.h"
#include "kit/model/CapsuleTerm.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace plivok {

/// One item thrown at a Mac while the owner still holds it. The content starts out at once, so that the
/// item can land the moment the owner lets go; until then the owner may cancel, and the Mac may give up
/// by itself. It lands only once the Mac has answered that it took it. Lives on the thread of its
/// connection; destroying it cancels the throw.
class HeldThrow {
public:
    struct Phase {
        enum class Case {
            sending,   ///< content still going out; `fraction` of it is out
            waiting,   ///< all content out, the owner still holds the item
            released,  ///< the owner let go; the Mac's answer is pending
            delivered, ///< the Mac took it
            failed,
        };
        Case which = Case::sending;
        double fraction = 0;

        friend bool operator==(const Phase& a, const Phase& b)
        {
            return a.which == b.which && (a.which != Case::sending || a.fraction == b.fraction);
        }
    };
    using Progress = std::function<void(double)>;

    /// The largest piece of content in memory at a time.
    static constexpr qsizetype chunk = 262'144;

    /// Starts sending at once over `connection`, which must be ready and unused. `sent` hears the fraction
    /// of the content that is out after each piece, and 1 once, when all of it is.
    HeldThrow(OutgoingItem item, std::shared_ptr<MacConnection> connection, Progress sent);
    ~HeldThrow();
    HeldThrow(const HeldThrow&) = delete;
    HeldThrow& operator=(const HeldThrow&) = delete;

    [[nodiscard]] const ItemHeader& header() const { return header_; }
    [[nodiscard]] Phase phase() const;

    /// The owner let go. `progress` hears the fraction now, after every later piece (at most 0.99), and 1
    /// once the Mac took the item; a later release replaces it. Returns when the item has landed; throws
    /// HeldThrowError, or once everything was out, the PlivError or WireError that ended it.
    Task<void> release(Progress progress = {});
    /// The same, and the Mac keeps the item as part of a capsule instead of landing it now.
    Task<void> release(CapsuleTerm term, Progress progress = {});
    /// Before the release only; afterwards it does nothing.
    void cancel();
    /// The outcome, as release() gives it.
    Task<void> wait();

private:
    Task<void> deliver();
    Task<void> deliverSteps();
    Task<void> sendPiece(QByteArrayView piece);
    Task<void> releaseStep();
    Task<void> watchAnswer();
    void end(std::exception_ptr error);
    [[nodiscard]] double fraction() const;

    ItemHeader header_;
    OutgoingItem item_;
    std::shared_ptr<MacConnection> connection_;
    Progress sent_;

    std::uint64_t sentBytes_ = 0;
    bool releaseAsked_ = false;
    std::optional<CapsuleTerm> term_;
    bool releaseSent_ = false;
    bool contentSent_ = false;
    bool cancelled_ = false;
    bool macGone_ = false;
    /// Set once the Mac answered: null when it took the item.
    std::optional<std::exception_ptr> answer_;
    Completion<void> answerWaiter_;
    Completion<void> waiter_;
    Progress progress_;
    std::optional<Phase::Case> finished_;
    std::exception_ptr outcome_;
    std::vector<Completion<void>> endWaiters_;
    Scope scope_; // last, so that it goes first
};

} // namespace plivok
